// The scan in-process: the road of a message from the folder into its
// feed's packet, and a second scan in the same process that must not keep
// anything of the first.
#include "netmail/scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/readconfig.h"
#include "console_capture.h"
#include "fidonet/bytes.h"
#include "fidonet/records.h"
#include "log/log.h"
#include "scratch_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A local message from 2:250/123 to 2:250/99 with the given text.
std::string StoredMessage(uint16_t attrib, const std::string& text) {
  NetMsg m{};
  SetField(m.WhoFrom, 36, "Pat Example");
  SetField(m.WhoTo, 36, "Hub Sysop");
  SetField(m.Subj, 72, "Hello");
  SetField(m.Date, 20, "22 Dec 26  14:03:00");
  m.Orig_Zone = 2, m.Orig_Net = 250, m.Orig_Node = 123;
  m.Dest_Zone = 2, m.Dest_Net = 250, m.Dest_Node = 99;
  m.Attrib = attrib;
  return EncodeNetMsg(m) + text + std::string(1, '\0');
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("scan");
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories("net");
    std::filesystem::create_directories("out");
    std::ofstream("gate.log", std::ios::binary) << "\r\n";
    savedLog_ = LogFile;
    LogFile = dir_ + "/gate.log";
  }
  void TearDown() override {
    LogFile = savedLog_;
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(dir_);
  }
  // A configuration whose primary address is primary, one feed 2:250/99.
  Config Cfg(const std::string& primary) {
    return ReadConfigText("SYSOP Pat Example\nADDRESS " + primary +
                              "\nLOGFILE gate.log\nNETDIR net\nFTPIN in\nBEGIN\n"
                              "FTPFEED 2:250/99.0 USING 2:250/123.0\nFTPOUT out\nEND\n",
                          "test.cfg");
  }
  // One scan of the folder; the temporary packet's bytes after it.
  std::string ScanOnce(const Config& cfg, ScanResult& result) {
    RunOptions opts;
    PacketTable packets;
    ConsoleCapture quiet;
    result = ScanNetMail(cfg, opts, FindHighMsg(cfg.NetPath), packets, AttachGuard{});
    const std::string name = cfg.Feeds[1].TmpPktFN;
    std::string bytes = ReadAll(name);
    if (packets[1].IsOpen()) packets[1].Discard();  // the next scan starts afresh
    return bytes;
  }
  std::string dir_, savedLog_;
  std::filesystem::path cwd_;
};

TEST_F(ScanTest, EachScanWritesItsOwnPrimaryAddressInTheViaLine) {
  struct Case {
    const char* Primary;
    const char* Via;
  } cases[] = {{"2:250/123.0", "\x01Via NMGATE v0.82\xE1  2:250/123.0 on "},
               {"3:633/280.4", "\x01Via NMGATE v0.82\xE1  3:633/280.4 on "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Primary);
    std::ofstream("net/1.MSG", std::ios::binary) << StoredMessage(0x0100, "Hello there.\r");
    ScanResult result;
    const std::string pkt = ScanOnce(Cfg(c.Primary), result);
    EXPECT_TRUE(result.DidSomething);
    EXPECT_EQ(result.Exported, 1);
    EXPECT_NE(pkt.find(std::string("Hello there.\r\r") + c.Via), std::string::npos);
    // Marked sent through the handle it was read with.
    const std::string stored = ReadAll("net/1.MSG");
    EXPECT_EQ(GetWord(reinterpret_cast<const unsigned char*>(stored.data()) + 186), 0x0108);
  }
}

TEST_F(ScanTest, AHeldBackMessageLeavesThePacketAndItsFolderUnchanged) {
  // A file attach whose file is missing: held back, taken out again.
  const std::string stored = StoredMessage(0x0110, "Files.\r");
  std::ofstream("net/1.MSG", std::ios::binary) << stored;
  ScanResult result;
  const std::string pkt = ScanOnce(Cfg("2:250/123.0"), result);
  EXPECT_FALSE(result.DidSomething);
  EXPECT_EQ(result.HeldBack, 1);
  EXPECT_EQ(pkt.size(), 58u);
  EXPECT_EQ(ReadAll("net/1.MSG"), stored);
}

}  // namespace
