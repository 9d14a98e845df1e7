// A feed's temporary packet made on its first message, and the leftover
// of an earlier run that stops the run.
#include "netmail/feedpackets.h"

#include <gtest/gtest.h>

#include "packet_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <tuple>

#include "fidonet/packet.h"
#include "fidonet/records.h"
#include "log/log.h"
#include "platform/clock.h"
#include "platform/fault.h"

namespace {

// Calls FeedPacket with file names it has to refuse and turns the resulting RunStop into an exit
// code that the tests compare with 253. Make hands over a new packet table on each call, so the
// feed has no packet yet and the file has to be created. The tests then check the disk, and in two
// cases the log, for what the stop left there.
class FeedPacketTest : public PacketDirTest {
 protected:
  // Makes feed 1's packet under name; the exit code the run stopped with,
  // 0 if none.
  int Make(const std::string& name, const PacketEnds& e) {
    FeedRec f;
    f.Defined = true;
    f.Zone = e.Zone, f.Net = e.Net, f.Node = e.Node, f.Point = e.Point;
    f.FTPZone = e.FTPZone, f.FTPNet = e.FTPNet, f.FTPNode = e.FTPNode, f.FTPPoint = e.FTPPoint;
    f.PktPassword = e.PktPassword;
    f.TmpPktFN = name;
    PacketTable packets;
    try {
      FeedPacket(packets, 1, f);
    } catch (const RunStop& stop) {
      return stop.Code;
    }
    return 0;
  }
};

TEST_F(FeedPacketTest, AnOldFileStopsTheRunUntouched) {
  const struct {
    const char* Name;
    // A NUL inside needs the length spelled out: 3 + 1 + 6 = 10 bytes, where the plain literal
    // would end after "old".
    std::string Contents;
  } cases[] = {{"EMPTY.PKT", ""}, {"OLD.PKT", std::string("old\0packet", 10)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Emptied for each case, or lines logged for the first could satisfy the searches of the
    // second.
    WriteAll(LogFile, "");
    WriteAll(Path(c.Name), c.Contents);
    EXPECT_EQ(Make(Path(c.Name), Feed("pw")), 253);
    // Truncating would show in OLD.PKT, writing a packet header in either file.
    EXPECT_EQ(ReadAll(Path(c.Name)), c.Contents);
    const std::string log = ReadAll(LogFile);
    EXPECT_NE(log.find("Oh no! There's an old file here! Move it please!\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Filename: " + Path(c.Name) + ".\r\n"), std::string::npos) << log;
  }
}

TEST_F(FeedPacketTest, ADirectoryOfThatNameStopsTheRun) {
  std::filesystem::create_directory(Path("DIR.PKT"));
  EXPECT_EQ(Make(Path("DIR.PKT"), Feed("")), 253);
  EXPECT_TRUE(std::filesystem::is_directory(Path("DIR.PKT")));
}

TEST_F(FeedPacketTest, ANameThatCannotBeCreatedStopsTheRun) {
  EXPECT_EQ(Make(Path("MISSING/T.PKT"), Feed("")), 253);
  EXPECT_FALSE(std::filesystem::exists(Path("MISSING")));
  // The same code as for a leftover, but without its message in the log.
  EXPECT_EQ(ReadAll(LogFile), "");
}

}  // namespace
