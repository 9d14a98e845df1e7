// Activity log lines and console status lines.
#include <gtest/gtest.h>

#include "scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "console_capture.h"
#include "pass_disk.h"
#include "log/log.h"
#include "platform/fault.h"

namespace {

// Checks log lines at three levels. LogLine is given fixed clock times, so its whole result can be
// compared. Outlog and OutlogLines write to a real file in a scratch directory, which is read back
// as bytes, also after the file was renamed, removed or cut between two lines. StatusMsg is caught
// on standard output. The log's path is the global LogFile, which the fixture saves and puts back
// around each test.
const ClockTime kThu25Jul96{1996, 7, 25, 4, 14, 3, 27, 12};
// The fourth number is the weekday, counted from Sunday as 0, so 5 gives "Fri" in the begin line.
const ClockTime kFri5Jul96{1996, 7, 5, 5, 9, 8, 7, 0};
const ClockTime kSat1Jan00{2000, 1, 1, 6, 0, 0, 5, 0};
const ClockTime kSun10Dec23{2023, 12, 10, 0, 23, 59, 59, 99};

TEST(LogLine, EveryStyle) {
  const std::string text = "Processing temporary packets";
  struct Case {
    char style, mark;
    ClockTime t;
    std::string want;
  } cases[] = {
      {'D', '+', kThu25Jul96, "07/25/96 14:03:27  Processing temporary packets"},
      {'F', '+', kThu25Jul96, "+ 14:03:27  Processing temporary packets"},
      {'I', '*', kThu25Jul96, "* 14:03:27  Processing temporary packets"},
      {'M', '?', kFri5Jul96, "? 09:08:07  Processing temporary packets"},
      {'F', ' ', kFri5Jul96, "  09:08:07  Processing temporary packets"},
      {'F', ':', kSat1Jan00, ": 00:00:05  Processing temporary packets"},
      {'E', ' ', kThu25Jul96, ""},
      {'E', '!', kThu25Jul96, ""},
      {'X', '!', kThu25Jul96, "Processing temporary packets"},
      {'f', '+', kThu25Jul96, "Processing temporary packets"},
      {' ', 'B', kThu25Jul96, "Processing temporary packets"},
      {'D', 'B', kThu25Jul96, "07/25/96 14:03:27  Processing temporary packets"},
      // The begin line: the text is not used.
      {'F', 'B', kThu25Jul96, "----------  Thu 25 Jul 96, NMGATE 0.82\xE1"},
      {'I', 'B', kFri5Jul96, "----------  Fri 5 Jul 96, NMGATE 0.82\xE1"},
      {'M', 'B', kSat1Jan00, "----------  Sat 1 Jan 00, NMGATE 0.82\xE1"},
      {'F', 'B', kSun10Dec23, "----------  Sun 10 Dec 23, NMGATE 0.82\xE1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogLine(c.style, c.mark, text, c.t), c.want)
        << "style '" << c.style << "' mark '" << c.mark << "'";
}

// The limit holds for the whole line, prefix included. Mark and time take 12 characters and leave
// 243 for the text; date and time take 19 and leave 236.
TEST(LogLine, CutAt255Characters) {
  const std::string text(300, 'x');
  EXPECT_EQ(LogLine('X', ' ', text, kThu25Jul96), std::string(255, 'x'));
  EXPECT_EQ(LogLine('F', '!', text, kThu25Jul96), "! 14:03:27  " + std::string(243, 'x'));
  EXPECT_EQ(LogLine('D', ' ', text, kThu25Jul96),
            "07/25/96 14:03:27  " + std::string(236, 'x'));
  EXPECT_EQ(LogLine('X', ' ', std::string(255, 'y'), kThu25Jul96), std::string(255, 'y'));
}

class OutlogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("log");
    saved_ = LogFile;
  }
  void TearDown() override {
    LogFile = saved_;
    std::filesystem::remove_all(dir_);
  }
  // Binary mode keeps each CR LF as it was written. A file that does not exist reads as an empty
  // string, which the rotation cases use for an old log that is not there.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, saved_;
};

TEST_F(OutlogTest, AppendsEachLineWithCrLf) {
  const std::string path = dir_ + "/NMGATE.LOG";
  std::ofstream(path, std::ios::binary) << "old\r\n";
  LogFile = path;
  Outlog('E', '*', "ignored");
  Outlog('X', ' ', "plain \xFE text");
  Outlog('F', '+', "Mail processing complete");
  const std::string log = Read(path);
  // The E line shows as the empty line after "old": its text is dropped, but its CR LF is written.
  const std::string head = "old\r\n\r\nplain \xFE text\r\n";
  ASSERT_EQ(log.substr(0, head.size()), head);
  // Outlog takes the time from the clock, so only its shape can be checked.
  EXPECT_TRUE(std::regex_match(log.substr(head.size()),
                               std::regex("\\+ \\d\\d:\\d\\d:\\d\\d  Mail processing complete\r\n")))
      << log;
}

// Every way a log is rotated between two lines, on the real disk (which
// watches the log's name and looks it up only after a change) and on a disk
// that watches nothing (the name is looked up before every line).
TEST_F(OutlogTest, ARotatedOrRemovedLogIsWrittenAfresh) {
  const std::string path = dir_ + "/NMGATE.LOG", old = path + ".1";
  namespace fs = std::filesystem;
  const struct {
    const char* What;
    std::function<void()> Rotate;
    std::string Named, Old;  // what the name and the rotated file end with
  } cases[] = {
      {"renamed away", [&] { fs::rename(path, old); }, "two\r\n", "one\r\n"},
      {"removed", [&] { fs::remove(path); }, "two\r\n", ""},
      {"another file put in its place",
       [&] {
         // The new file is made under the old name and then renamed over the log, so the log's
         // name leads to another file and nothing is left under the old name.
         std::ofstream(old, std::ios::binary) << "new\r\n";
         fs::rename(old, path);
       },
       "new\r\ntwo\r\n", ""},
      {"copied and cut to nothing",
       [&] {
         // Here the log stays the same file and only its size drops to 0, so "two" must land at
         // the very start.
         fs::copy_file(path, old);
         fs::resize_file(path, 0);
       },
       "two\r\n", "one\r\n"},
      {"left alone", [] {}, "one\r\ntwo\r\n", ""},
  };
  PassDisk watchesNothing;
  for (Disk* disk : {&TheDisk(), static_cast<Disk*>(&watchesNothing)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (disk == &watchesNothing ? ", unwatched" : ""));
      // Clears what the case before left; fs::remove does not fail when there is no such file.
      fs::remove(old);
      std::ofstream(path, std::ios::binary) << "";
      SetDisk(disk);
      LogFile = path;
      Outlog('X', ' ', "one");
      c.Rotate();
      OutlogLines({{'X', ' ', "two"}});
      // The log is closed while the disk it was written through is still set, and before the files
      // are read.
      CloseLog();
      SetDisk(nullptr);
      EXPECT_EQ(Read(path), c.Named);
      EXPECT_EQ(Read(old), c.Old);
    }
  }
}

TEST_F(OutlogTest, TheLinesOfOneEventGoTogetherInOrder) {
  const std::string path = dir_ + "/NMGATE.LOG";
  std::ofstream(path, std::ios::binary) << "";
  LogFile = path;
  OutlogLines({{'X', ' ', "head"}, {'E', ' ', ""}, {'X', ' ', "names"}});
  EXPECT_EQ(Read(path), "head\r\n\r\nnames\r\n");
  CloseLog();
}

// Writing with an empty LogFile must throw FatalError with code 102; a plain return reaches
// ADD_FAILURE.
TEST_F(OutlogTest, ALogNotYetSetUpIsFileNotAssigned) {
  LogFile = "";
  try {
    Outlog('F', '!', "lost");
    ADD_FAILURE() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.Code, 102);
  }
}

// Blanks at both ends of the text are dropped and those inside stay, so "  a  b  " comes out as "a
// b".
TEST(StatusMsg, CarriageReturnSquareBlankAndTrimmedText) {
  if (!ConsoleCapture::Plain()) GTEST_SKIP() << "standard output is a terminal";
  ConsoleCapture cap;
  StatusMsg(" Creating system log");
  StatusMsg("  a  b  ");
  EXPECT_EQ(cap.Take(), "\r\xFE Creating system log\n\r\xFE a  b\n");
}

}  // namespace
