// The source of an attached file: which names a message may have copied,
// checked on the open descriptor.
#include "netmail/attachsource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"

namespace {

// Checks which files a message may name as its attachment. InsideDirectory is tested on path texts
// alone; the fixture then builds a small tree with an inbound directory, a message directory and a
// configuration file, and describes them in guard_. OpenAttachSource gets names from that tree as
// remote or local, and StillTheSame compares a path with the file that was opened earlier.
TEST(InsideDirectory, OnlyTheDirectoryAndWhatLiesBelowIt) {
  const struct {
    const char *Real, *Dir;
    bool Inside;
  } cases[] = {
      {"/srv/in/a.zip", "/srv/in", true},    {"/srv/in/sub/a.zip", "/srv/in", true},
      {"/srv/in", "/srv/in", true},          {"/srv/inbox/a.zip", "/srv/in", false},
      {"/srv/in2", "/srv/in", false},        {"/srv/a.zip", "/srv/in", false},
      {"/etc/passwd", "/", true},            {"/etc/passwd", "", false},
      {"srv/in/a.zip", "srv/in", false},     {"", "/srv/in", false},
      {"/srv/i", "/srv/in", false},
  };
  // A shared beginning is not enough: "/srv/inbox/a.zip" starts with "/srv/in" but the next
  // character is no slash. An empty or relative directory holds nothing.
  for (const auto& c : cases)
    EXPECT_EQ(InsideDirectory(c.Real, c.Dir), c.Inside) << c.Real << " in " << c.Dir;
}

class AttachSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("attachsource");
    for (const char* d : {"in", "net", "elsewhere"}) std::filesystem::create_directory(P(d));
    Put("in/A.ZIP", "zip A");
    Put("elsewhere/B.ZIP", "zip B");
    Put("gate.cfg", "configuration");
    Put("net/1.MSG", "a stored message");
    guard_.OwnFiles = {P("gate.cfg")};
    guard_.NetPath = P("net");
    std::string real;
    ASSERT_TRUE(TheDisk().RealPath(P("in"), real));
    // InsideDirectory compares text, so the guard gets the directory with its links resolved;
    // another spelling of the same place might not match.
    guard_.InboundDirs = {real};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  void Put(const std::string& rel, const std::string& bytes) const {
    std::ofstream(P(rel), std::ios::binary) << bytes;
  }
  std::string dir_;
  AttachGuard guard_;
};

TEST_F(AttachSourceTest, RemoteNamesOnlyFromTheInboundAndNeverOwnFiles) {
  ASSERT_EQ(::symlink(P("elsewhere/B.ZIP").c_str(), P("in/OUT").c_str()), 0);
  // A hard link has no target to resolve: in/CFG lies in the inbound directory and is a regular
  // file, so only the file's identity shows that it is gate.cfg.
  ASSERT_EQ(::link(P("gate.cfg").c_str(), P("in/CFG").c_str()), 0);
  ASSERT_EQ(::link(P("net/1.MSG").c_str(), P("in/MSG").c_str()), 0);
  const struct {
    const char* Name;
    bool Remote;
    Refusal Why;
    bool Opened;
  } cases[] = {
      {"in/A.ZIP", true, Refusal::None, true},
      {"in/../in/A.ZIP", true, Refusal::None, true},
      {"elsewhere/B.ZIP", true, Refusal::Outside, false},
      {"in/../elsewhere/B.ZIP", true, Refusal::Outside, false},
      {"in/OUT", true, Refusal::Link, false},
      {"in", true, Refusal::NotRegular, false},
      {"in/NONE", true, Refusal::None, false},
      {"in/CFG", true, Refusal::OwnFile, false},
      {"in/MSG", true, Refusal::OwnFile, false},
      {"elsewhere/B.ZIP", false, Refusal::None, true},
      {"in/OUT", false, Refusal::None, true},
      {"in", false, Refusal::None, false},
      {"gate.cfg", false, Refusal::OwnFile, false},
      {"in/CFG", false, Refusal::OwnFile, false},
      {"net/1.MSG", false, Refusal::OwnFile, false},
  };
  // Why and Opened are separate answers: in/NONE is refused for no reason, yet nothing is opened.
  // The same name can differ by origin: in/OUT is refused as a link when remote and followed when
  // local, while own files are refused either way.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.Remote ? " remote" : " local"));
    AttachSource src = OpenAttachSource(P(c.Name), c.Remote, guard_);
    EXPECT_EQ(src.Why, c.Why);
    EXPECT_EQ(src.Opened, c.Opened);
    EXPECT_EQ(src.File.IsOpen(), c.Opened);
    if (c.Opened) {
      EXPECT_TRUE(src.Info.Regular());
      EXPECT_TRUE(StillTheSame(src.Path, src.Info));
    }
  }
}

TEST_F(AttachSourceTest, AFileSwappedAfterTheCopyIsNotTheSame) {
  AttachSource src = OpenAttachSource(P("in/A.ZIP"), true, guard_);
  ASSERT_TRUE(src.Opened);
  ASSERT_EQ(::unlink(P("in/A.ZIP").c_str()), 0);
  // The name leads to a regular file again, but to another one. src still holds the first file
  // open, so its inode number cannot be reused and the two stay distinct.
  ASSERT_EQ(::link(P("gate.cfg").c_str(), P("in/A.ZIP").c_str()), 0);
  EXPECT_FALSE(StillTheSame(src.Path, src.Info));
}

TEST(RefusalText, OneLineForEachReason) {
  EXPECT_EQ(RefusalText(Refusal::Outside), "Not inside an FTP inbound directory: refused.");
  EXPECT_EQ(RefusalText(Refusal::OwnFile), "One of the gateway's own files: refused.");
  EXPECT_EQ(RefusalText(Refusal::NotRegular), "Not a regular file: refused.");
  EXPECT_EQ(RefusalText(Refusal::Link), "A link: refused.");
  EXPECT_EQ(RefusalText(Refusal::None), "");
}

}  // namespace
