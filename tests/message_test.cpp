// Reading a stored message: its header completed from the kludges of its
// text, and its text in chunks.
#include "netmail/message.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fidonet/bytes.h"
#include "scratch_dir.h"

using namespace std::string_literals;

namespace {

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDir("message"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // A stored message to 0:250/99 with the given text bytes.
  std::string Put(const std::string& text) {
    NetMsg m{};
    SetField(m.WhoTo, 36, "Hub Sysop");
    m.Dest_Net = 250, m.Dest_Node = 99;
    const std::string path = dir_ + "/1.MSG";
    std::ofstream(path, std::ios::binary) << EncodeNetMsg(m) + text;
    return path;
  }
  std::string dir_;
};

TEST_F(MessageTest, KludgesComeFromTheTextUpToItsFirstNul) {
  const struct {
    const char* What;
    std::string Text;
    uint16_t Zone, Point;
  } cases[] = {
      {"kludges in the text", "\x01INTL 3:250/99 2:250/123\r\x01TOPT 5\rHi\0"s, 3, 5},
      {"none", "Hi\r\0"s, 2, 0},
      {"a TOPT stored after the NUL", "Hi\0\r\x01TOPT 5\r\x01INTL 3:1/1 2:1/1\r"s, 2,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    StoredMessage msg;
    ASSERT_TRUE(msg.Open(Put(c.Text), 2));
    EXPECT_EQ(msg.Header().Dest_Zone, c.Zone);
    EXPECT_EQ(msg.Header().Dest_Point, c.Point);
    EXPECT_EQ(msg.FirstText(), c.Text);  // the text itself is read whole
    msg.Close();
  }
}

TEST_F(MessageTest, ALongTextIsReadInChunks) {
  const std::string text(TextBufSize + 10, 'a');
  StoredMessage msg;
  ASSERT_TRUE(msg.Open(Put(text), 2));
  EXPECT_EQ(msg.FirstText().size(), TextBufSize);
  ASSERT_TRUE(msg.MoreText());
  EXPECT_EQ(msg.NextText().size(), 10u);
  EXPECT_FALSE(msg.MoreText());
  msg.Close();
}

TEST_F(MessageTest, AMessageGoneSinceTheListingIsSkipped) {
  StoredMessage msg;
  EXPECT_FALSE(msg.Open(dir_ + "/2.MSG", 2));
}

}  // namespace
