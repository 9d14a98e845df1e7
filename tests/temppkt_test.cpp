// Creation of a feed's temporary packet with its 58-byte header.
#include "fidonet/temppkt.h"

#include <gtest/gtest.h>

#include "packet_dir.h"
#include "pass_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <tuple>
#include <vector>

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

// The header of Feed(password) with the twelve clock bytes at 4..15.
std::string ExpectedHeader(const std::string& clockBytes, const std::string& password8) {
  return Bytes({0x7B, 0x00, 0x63, 0x00}) + clockBytes +
         Bytes({0x80, 0x25, 0x02, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xE7, 0x00}) + password8 +
         std::string(8, '\0') + Bytes({0x03, 0x52, 0x00, 0x00}) +
         Bytes({0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x07, 0x00}) + std::string(4, '\0');
}

class TempPktTest : public PacketDirTest {
 protected:
  // Creates a packet; 0 when it was made.
  int Make(const std::string& name, const PacketEnds& feed) {
    TempPacket pkt;
    return pkt.Create(name, feed) ? 0 : 1;
  }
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
    EXPECT_EQ(PacketHeader(FillPacketHeader(Feed("abc"), t.Year, t.Month, t.Day, t.Hour,
                                            t.Minute, t.Second)),
              ExpectedHeader(t.Clock, std::string("abc\0\0\0\0\0", 8)))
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

TEST_F(TempPktTest, HoldsOnlyWholeMessagesAndTakesTheLastBack) {
  const std::string name = Path("00206Y.02R");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("pw")));
  EXPECT_FALSE(pkt.Create(name, Feed("pw"))) << "a second packet of that name";
  const std::string header = ReadAll(name);
  pkt.BeginMessage();
  pkt.Write("first");
  pkt.EndMessage();
  pkt.BeginMessage();
  pkt.Write("sec");
  pkt.Write("ond");
  pkt.EndMessage();
  EXPECT_EQ(pkt.Messages(), 2);
  EXPECT_EQ(ReadAll(name), header + "firstsecond");
  pkt.TakeBackLast();
  EXPECT_EQ(pkt.Messages(), 1);
  EXPECT_EQ(pkt.Length(), static_cast<int64_t>(header.size() + 5));
  pkt.BeginMessage();
  pkt.Write("third");
  pkt.EndMessage();
  pkt.Finish();
  EXPECT_EQ(ReadAll(name), header + "firstthird" + std::string(2, '\0'));
  ASSERT_EQ(pkt.Place(Path("OUT.PKT")), PlaceStatus::Placed);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(ReadAll(Path("OUT.PKT")), header + "firstthird" + std::string(2, '\0'));
}

TEST_F(TempPktTest, PlacingNeverReplacesAFile) {
  const std::string name = Path("00206Y.02R");
  WriteAll(Path("TAKEN.PKT"), "theirs");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("")));
  pkt.Finish();
  EXPECT_EQ(pkt.Place(Path("TAKEN.PKT")), PlaceStatus::Taken);
  EXPECT_EQ(ReadAll(Path("TAKEN.PKT")), "theirs");
  EXPECT_EQ(ReadAll(name).size(), 60u);
}

TEST_F(TempPktTest, AnEmptyPacketIsDiscarded) {
  const std::string name = Path("00206Y.02R");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("")));
  pkt.Discard();
  EXPECT_FALSE(pkt.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(name));
}

// The name appears only with the whole header behind it: a name that is
// taken is never written to, and the hidden name the header was written
// under does not stay.
TEST_F(TempPktTest, ATakenNameIsNeverWrittenAndNoHiddenNameStays) {
  const std::string name = Path("00206Y.02R");
  WriteAll(name, "theirs");
  TempPacket pkt;
  EXPECT_FALSE(pkt.Create(name, Feed("")));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(pkt.IsOpen());
  EXPECT_EQ(ReadAll(name), "theirs");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"00206Y.02R", "TEST.LOG"}));
}

// A message whose reading failed half-way leaves nothing of itself.
TEST_F(TempPktTest, AMessageDroppedHalfWayLeavesNothingOfItself) {
  const std::string name = Path("00206Y.02R");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("")));
  const std::string header = ReadAll(name);
  pkt.BeginMessage();
  pkt.Write("whole");
  pkt.EndMessage();
  pkt.BeginMessage();
  pkt.Write("half of a");
  pkt.DropBegun();
  EXPECT_EQ(ReadAll(name), header + "whole");
  EXPECT_EQ(pkt.Messages(), 1);
  pkt.Finish();
  EXPECT_EQ(ReadAll(name), header + "whole" + std::string(2, '\0'));
}

// The packet is the file the run created, not whatever its name leads to
// later: writes go through the descriptor kept for the run, and a name that
// leads elsewhere at the end is left alone while the packet is placed from
// its own file.
TEST_F(TempPktTest, AFilePutUnderItsNameIsNeitherWrittenNorPlaced) {
  const std::string name = Path("00206Y.02R");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("")));
  const std::string header = ReadAll(name);
  ASSERT_EQ(std::rename(name.c_str(), Path("moved").c_str()), 0);
  WriteAll(Path("victim"), "victim");
  std::filesystem::create_symlink(Path("victim"), name);
  pkt.BeginMessage();
  pkt.Write("message");
  pkt.EndMessage();
  pkt.Finish();
  EXPECT_EQ(pkt.Place(Path("OUT.PKT")), PlaceStatus::Placed);
  EXPECT_EQ(ReadAll(Path("OUT.PKT")), header + "message" + std::string(2, '\0'));
  EXPECT_EQ(ReadAll(Path("victim")), "victim");
  EXPECT_TRUE(std::filesystem::is_symlink(name));
}

}  // namespace

// A disk that records which stretches of a file it was asked to start
// writing out.
class WriteBackDisk : public PassDisk {
 public:
  void StartWriteBack(int, off_t from, off_t len) override { asked.emplace_back(from, len); }
  std::vector<std::pair<off_t, off_t>> asked;
};

// A growing packet has its writing out started stretch by stretch, whole
// pages of what is written only, so that its flush at the end waits for
// the last stretch alone.
TEST_F(TempPktTest, WritingOutStartsBehindTheWrittenEnd) {
  WriteBackDisk disk;
  SetDisk(&disk);
  const std::string name = Path("00206Y.02R");
  TempPacket pkt;
  ASSERT_TRUE(pkt.Create(name, Feed("")));
  const std::string message(3001, 'm');
  for (int i = 0; i < 1500; ++i) {  // about 4.3 MiB
    pkt.BeginMessage();
    pkt.Write(message);
    pkt.EndMessage();
  }
  SetDisk(nullptr);
  ASSERT_GE(disk.asked.size(), 3u);
  off_t next = 0;
  for (const auto& [from, len] : disk.asked) {
    EXPECT_EQ(from, next) << "stretches follow each other";
    EXPECT_EQ((from + len) % 4096, 0) << "whole pages";
    EXPECT_GT(len, 0);
    next = from + len;
  }
  EXPECT_LE(next, pkt.Length());
  EXPECT_GT(next, pkt.Length() - (1 << 20) - 4096) << "no more than a stretch is left";
  pkt.Finish();
  pkt.Discard();
}
