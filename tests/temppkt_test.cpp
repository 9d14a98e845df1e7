// Creation of a feed's temporary packet with its 58-byte header.
#include "fidonet/temppkt.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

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

std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// AKA 2:250/123.1 towards the feed 3:251/99.7.
PacketEnds Feed(const std::string& password) {
  return PacketEnds{2, 250, 123, 1, 3, 251, 99, 7, password};
}

// The header of Feed(password) with the twelve clock bytes at 4..15.
std::string ExpectedHeader(const std::string& clockBytes, const std::string& password8) {
  return Bytes({0x7B, 0x00, 0x63, 0x00}) + clockBytes +
         Bytes({0x80, 0x25, 0x02, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xE7, 0x00}) + password8 +
         std::string(8, '\0') + Bytes({0x03, 0x52, 0x00, 0x00}) +
         Bytes({0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x07, 0x00}) + std::string(4, '\0');
}

class TempPktTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("temppkt");
    savedLog_ = LogFile;
    LogFile = dir_ + "/TEST.LOG";
    WriteAll(LogFile, "");
  }
  void TearDown() override {
    LogFile = savedLog_;
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs MakeTempPacket and gives the exit code it stopped with, 0 if none.
  int Make(const std::string& name, const PacketEnds& feed) {
    try {
      MakeTempPacket(name, feed);
    } catch (const RunStop& stop) {
      return stop.Code;
    }
    return 0;
  }

  std::string dir_;
  std::string savedLog_;
};

TEST_F(TempPktTest, FillsTheHeaderForTheFeed) {
  const struct {
    int Year, Month, Day, Hour, Minute, Second;
    std::string Clock;  // bytes 4..15
  } times[] = {
      {1996, 12, 31, 23, 59, 59,
       Bytes({0xCC, 0x07, 0x0B, 0x00, 0x1F, 0x00, 0x17, 0x00, 0x3B, 0x00, 0x3B, 0x00})},
      {2000, 1, 1, 0, 0, 0,
       Bytes({0xD0, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {2026, 7, 5, 9, 5, 7,
       Bytes({0xEA, 0x07, 0x06, 0x00, 0x05, 0x00, 0x09, 0x00, 0x05, 0x00, 0x07, 0x00})},
  };
  for (const auto& t : times) {
    FillPacketHeader(Feed("abc"), t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    EXPECT_EQ(PacketHeader(), ExpectedHeader(t.Clock, std::string("abc\0\0\0\0\0", 8)))
        << t.Year << "-" << t.Month;
  }
}

TEST_F(TempPktTest, CreatesExactlyTheHeader) {
  const struct {
    std::string Password;
    std::string Field;  // bytes 26..33
  } cases[] = {
      {"", std::string(8, '\0')},
      {"abc", std::string("abc\0\0\0\0\0", 8)},
      {"SECRET12", "SECRET12"},
      {"LONGERPASSWORD", "LONGERPA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "password \"" << c.Password << "\"");
    const std::string name = Path("00206Y.02R");
    std::filesystem::remove(name);
    const ClockTime before = ClockNow();
    ASSERT_EQ(Make(name, Feed(c.Password)), 0);
    const ClockTime after = ClockNow();
    const std::string got = ReadAll(name);
    ASSERT_EQ(got.size(), 58u);
    // The creation time lies between the two clock readings.
    const PktHeader h = DecodePktHeader(reinterpret_cast<const unsigned char*>(got.data()));
    auto key = [](int y, int mo, int d, int hh, int mm, int ss) {
      return std::make_tuple(y, mo, d, hh, mm, ss);
    };
    const auto made = key(h.Year, h.Month + 1, h.Day, h.Hour, h.Minute, h.Second);
    EXPECT_LE(key(before.Year, before.Month, before.Day, before.Hour, before.Minute,
                  before.Second),
              made);
    EXPECT_LE(made, key(after.Year, after.Month, after.Day, after.Hour, after.Minute,
                        after.Second));
    EXPECT_EQ(got, ExpectedHeader(got.substr(4, 12), c.Field));
  }
  EXPECT_EQ(ReadAll(LogFile), "");
}

TEST_F(TempPktTest, AnOldFileStopsTheRunUntouched) {
  const struct {
    const char* Name;
    std::string Contents;
  } cases[] = {{"EMPTY.PKT", ""}, {"OLD.PKT", std::string("old\0packet", 10)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(LogFile, "");
    WriteAll(Path(c.Name), c.Contents);
    EXPECT_EQ(Make(Path(c.Name), Feed("pw")), 253);
    EXPECT_EQ(ReadAll(Path(c.Name)), c.Contents);
    const std::string log = ReadAll(LogFile);
    EXPECT_NE(log.find("Oh no! There's an old file here! Move it please!\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Filename: " + Path(c.Name) + ".\r\n"), std::string::npos) << log;
  }
}

TEST_F(TempPktTest, ADirectoryOfThatNameStopsTheRun) {
  std::filesystem::create_directory(Path("DIR.PKT"));
  EXPECT_EQ(Make(Path("DIR.PKT"), Feed("")), 253);
  EXPECT_TRUE(std::filesystem::is_directory(Path("DIR.PKT")));
}

TEST_F(TempPktTest, ANameThatCannotBeCreatedStopsTheRun) {
  EXPECT_EQ(Make(Path("MISSING/T.PKT"), Feed("")), 253);
  EXPECT_FALSE(std::filesystem::exists(Path("MISSING")));
  EXPECT_EQ(ReadAll(LogFile), "");
}

}  // namespace
