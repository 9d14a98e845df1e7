// Reading a stored message: its header completed from the kludges of its
// text, and its text in chunks.
#include "netmail/message.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pass_disk.h"
#include "fidonet/bytes.h"
#include "platform/disk.h"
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

// The real disk, but every read returns at most a few bytes, as network and
// FUSE file systems may.
class ShortReadDisk : public PassDisk {
 public:
  explicit ShortReadDisk(size_t most) : most_(most) {}
  ssize_t Read(int fd, void* b, size_t n) override { return real_.Read(fd, b, std::min(n, most_)); }
  ssize_t PRead(int fd, void* b, size_t n, off_t at) override {
    return real_.PRead(fd, b, std::min(n, most_), at);
  }

 private:
  size_t most_;
};

// Reads of one to seven bytes give the header, the kludges and each chunk
// of the text as one read does.
TEST_F(MessageTest, ShortReadsGiveTheWholeHeaderAndText) {
  std::string text = "\x01INTL 3:250/99 2:250/123\r\x01TOPT 5\r";
  while (text.size() < TextBufSize + 100) text += "More of the text.\r";
  const std::string path = Put(text);
  for (size_t most : {1u, 3u, 7u}) {
    SCOPED_TRACE(most);
    ShortReadDisk disk(most);
    SetDisk(&disk);
    StoredMessage msg;
    const bool opened = msg.Open(path, 2);
    std::string read(msg.FirstText());
    while (opened && msg.MoreText()) read += msg.NextText();
    const NetMsg h = msg.Header();
    msg.Close();
    SetDisk(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(FieldText(h.WhoTo, 36), "Hub Sysop");
    EXPECT_EQ(h.Dest_Node, 99);
    EXPECT_EQ(h.Dest_Zone, 3);
    EXPECT_EQ(h.Dest_Point, 5);
    EXPECT_EQ(read, text);
  }
}

// A name that is a link, or a pipe, is not read: the link is not followed.
TEST_F(MessageTest, LinksAndPipesAreNotRead) {
  const std::string real = Put("Hi\r");
  ASSERT_EQ(::symlink(real.c_str(), (dir_ + "/2.MSG").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ + "/3.MSG").c_str(), 0666), 0);
  for (const char* name : {"/2.MSG", "/3.MSG"}) {
    SCOPED_TRACE(name);
    StoredMessage msg;
    EXPECT_FALSE(msg.Open(dir_ + name, 2));
  }
}

// A message that cannot be opened for writing is read all the same.
TEST_F(MessageTest, AReadOnlyMessageIsRead) {
  const std::string path = Put("Hi\r");
  ::chmod(path.c_str(), 0444);
  // Where permission bits do not bind (the superuser), an immutable file.
  const bool immutable = ::access(path.c_str(), W_OK) == 0 &&
                         std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd >= 0) {
    ::close(fd);
    GTEST_SKIP() << "no way to make a file read-only here";
  }
  StoredMessage msg;
  const bool opened = msg.Open(path, 2);
  const bool readOnly = msg.ReadOnly();
  const std::string text(msg.FirstText());
  if (opened) msg.Close();
  if (immutable && std::system(("chattr -i '" + path + "'").c_str()) != 0) FAIL();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(text, "Hi\r");
  StoredMessage writable;
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(writable.Open(path, 2));
  EXPECT_FALSE(writable.ReadOnly());
  writable.Close();
}

}  // namespace
