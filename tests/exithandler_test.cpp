// The fatal-error handler: message and type texts, the location text and
// the report appended to NMGATE.ERR.
#include <gtest/gtest.h>

#include "scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "log/log.h"
#include "main/exithandler.h"
#include "misc/program.h"

namespace {

// Checks the fatal-error handler from its parts up to the whole: the texts for a code, the
// location format, then MyExit itself. The MyExitTest fixture gives each MyExit test its own
// directory and points the global LogFile into it, so the log line, the report and the console
// output can be examined apart. The tests differ in what can be written: with a usable report
// directory and a named log the result is 89, even if that log cannot be opened, while an empty
// log name or a missing report directory gives 102.
TEST(ErrorTexts, MessageAndTypeForEachCode) {
  // Known texts cover 1 to 17 with gaps, 100 to 106, 150 to 162 and 200 to 216. The later rows
  // probe the gaps and the values just outside: 7 has no message but is still a DOS error, while
  // 18, 107, 163 and 217 have neither message nor type.
  struct Case {
    int code;
    const char* message;
    const char* type;
  } cases[] = {
      {1, "Invalid function number", "DOS error"},
      {2, "File not found", "DOS error"},
      {3, "Path not found", "DOS error"},
      {4, "Too many open files", "DOS error"},
      {5, "File access denied", "DOS error"},
      {6, "Invalid file handle", "DOS error"},
      {12, "Invalid file access code", "DOS error"},
      {15, "Invalid drive number", "DOS error"},
      {16, "Cannot remove current directory", "DOS error"},
      {17, "Cannot rename accross drives", "DOS error"},
      {100, "Disk read error", "I/O error"},
      {101, "Disk write error", "I/O error"},
      {102, "File not assigned", "I/O error"},
      {103, "File not open", "I/O error"},
      {104, "File not open for input", "I/O error"},
      {105, "File not open for output", "I/O error"},
      {106, "Invalid numeric format", "I/O error"},
      {150, "Disk is write-protected", "Critical error"},
      {151, "Unknown unit", "Critical error"},
      {152, "Drive not ready", "Critical error"},
      {153, "Unknown command", "Critical error"},
      {154, "CRC error in data", "Critical error"},
      {155, "Bad drive request structure", "Critical error"},
      {156, "Disk seek error", "Critical error"},
      {157, "Unknown media type", "Critical error"},
      {158, "Sector not found", "Critical error"},
      {159, "Printer out of paper", "Critical error"},
      {160, "Device write fault", "Critical error"},
      {161, "Device read fault", "Critical error"},
      {162, "Hardware failure", "Critical error"},
      {200, "Division by zero", "Fatal error"},
      {201, "Range check error", "Fatal error"},
      {202, "Stack overflow error", "Fatal error"},
      {203, "Heap overflow error", "Fatal error"},
      {204, "Invalid pointer operation", "Fatal error"},
      {205, "Floating point overflow", "Fatal error"},
      {206, "Floating point underflow", "Fatal error"},
      {207, "Invalid floating point operation", "Fatal error"},
      {208, "Overlay manager not installed", "Fatal error"},
      {209, "Overlay file read error", "Fatal error"},
      {210, "Object not initialized", "Fatal error"},
      {211, "Call to abstract method", "Fatal error"},
      {212, "Stream Registration error", "Fatal error"},
      {213, "Collection Index out of range", "Fatal error"},
      {214, "Collection Overflow error", "Fatal error"},
      {215, "Arithmetic Overflow error", "Fatal error"},
      {216, "General Protection fault", "Fatal error"},
      // Codes without a text of their own are typed by their range.
      {7, "Error unknown", "DOS error"},
      {8, "Error unknown", "DOS error"},
      {13, "Error unknown", "DOS error"},
      {14, "Error unknown", "DOS error"},
      {0, "Error unknown", "Type of error unknown"},
      {18, "Error unknown", "Type of error unknown"},
      {32, "Error unknown", "Type of error unknown"},
      {99, "Error unknown", "Type of error unknown"},
      {107, "Error unknown", "Type of error unknown"},
      {149, "Error unknown", "Type of error unknown"},
      {163, "Error unknown", "Type of error unknown"},
      {199, "Error unknown", "Type of error unknown"},
      {217, "Error unknown", "Type of error unknown"},
      {-1, "Error unknown", "Type of error unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(c.code), c.message) << c.code;
    EXPECT_EQ(ErrorType(c.code), c.type) << c.code;
  }
}

TEST(LocationText, TwoGroupsOfFourUpperCaseHexDigits) {
  // The upper 16 bits come first, then the lower 16, each padded with zeros to four digits:
  // 0x00001A2B gives 0000 and 1A2B.
  EXPECT_EQ(LocationText(0x00001A2B), "0000:1A2B");
  EXPECT_EQ(LocationText(0xDEADBEEF), "DEAD:BEEF");
  EXPECT_EQ(LocationText(0), "0000:0000");
  EXPECT_EQ(LocationText(0x0102F00D), "0102:F00D");
}

class MyExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("exit");
    // LogFile is global to the test program, so its value is kept here and put back in TearDown
    // for the tests that follow.
    savedLog_ = LogFile;
    // The handler puts the file name straight after this text, so the closing slash is needed; an
    // empty text means the current directory.
    reportDir_ = dir_ + "/";
    LogFile = dir_ + "/NMGATE.LOG";
    // The log exists before the handler runs. These two bytes are the empty first line that the
    // log check below expects.
    std::ofstream(LogFile, std::ios::binary) << "\r\n";
  }
  void TearDown() override {
    LogFile = savedLog_;
    std::filesystem::remove_all(dir_);
  }
  // A file that is missing reads as an empty string, so ReportLines then gives no lines and the
  // size checks fail.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The report's lines, each of which must end in CR LF.
  std::vector<std::string> ReportLines() {
    std::string text = Read("NMGATE.ERR");
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "line without CR LF: " << text.substr(at);
        // Leaving the loop is necessary: npos + 2 wraps round to 1, and the scan would start again
        // near the beginning without end.
        break;
      }
      lines.push_back(text.substr(at, end - at));
      // Steps over both bytes of the line end: for "ab\r\ncd\r\n" the first end is 2 and the next
      // line starts at 4.
      at = end + 2;
    }
    return lines;
  }
  std::string dir_, savedLog_, reportDir_;
};

const std::string kHyphens = "----------------------------------------------------";
// The handler uses the real clock here, so only the form can be checked. The day of the month has
// no leading zero.
const std::regex kOccured(
    "Error occured:     \\d\\d:\\d\\d:\\d\\d  "
    "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday) "
    "(January|February|March|April|May|June|July|August|September|October|November|December) "
    "[1-9]\\d?, \\d{4}");

TEST_F(MyExitTest, WritesTheSixLineReportTheLogLineAndGives89) {
  ASSERT_EQ(kHyphens.size(), 52u);
  {
    // The capture lives only in this block, so output is back to normal before the checks below
    // report anything.
    ConsoleCapture cap;
    EXPECT_EQ(MyExit(FatalError{2, 0x00001A2B}, reportDir_), 89);
    // The exact console bytes are compared only when Plain() holds; the exit code is checked
    // either way.
    if (ConsoleCapture::Plain()) {
      EXPECT_EQ(cap.Take(), "\x07 Fatal System Error\x07\n");
    }
  }
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], kHyphens);
  EXPECT_TRUE(std::regex_match(lines[1], kOccured)) << lines[1];
  EXPECT_EQ(lines[2], "Error code:        2");
  EXPECT_EQ(lines[3], "Error type:        DOS error");
  EXPECT_EQ(lines[4], "Error message:     File not found");
  EXPECT_EQ(lines[5], "Error location:    0000:1A2B");

  const std::string log = Read("NMGATE.LOG");
  // regex_match must cover the whole log, so this also proves that exactly one line was added
  // after the seeded empty one.
  EXPECT_TRUE(std::regex_match(
      log, std::regex("\r\n! \\d\\d:\\d\\d:\\d\\d  Unrecoverable error: Please review "
                      "NMGATE\\.ERR\r\n")))
      << log;
}

TEST_F(MyExitTest, ASecondErrorAppendsASecondReport) {
  {
    ConsoleCapture quiet;
    EXPECT_EQ(MyExit(FatalError{32, 0xDEADBEEF}, reportDir_), 89);
    EXPECT_EQ(MyExit(FatalError{8, 0x00010002}, reportDir_), 89);
  }
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 12u);
  // The empty strings hold the places of the two time lines, which cannot be known beforehand. The
  // second report follows the first with no blank line between.
  const std::vector<std::string> want = {
      kHyphens,
      "",
      "Error code:        32",
      "Error type:        Type of error unknown",
      "Error message:     Error unknown",
      "Error location:    DEAD:BEEF",
      kHyphens,
      "",
      "Error code:        8",
      "Error type:        DOS error",
      "Error message:     Error unknown",
      "Error location:    0001:0002",
  };
  for (size_t i = 0; i < want.size(); ++i) {
    // Each report has six lines with the time second, so indexes 1 and 7 are matched by form and
    // the others by text.
    if (i % 6 == 1)
      EXPECT_TRUE(std::regex_match(lines[i], kOccured)) << lines[i];
    else
      EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
  }
}

TEST_F(MyExitTest, AnEmptyDefaultPathPutsTheReportInTheCurrentDirectory) {
  const auto cwd = std::filesystem::current_path();
  // The current directory belongs to the whole process. It is restored before any check, so a
  // failing ASSERT cannot leave later tests in a directory that TearDown deletes.
  std::filesystem::current_path(dir_);
  reportDir_ = "";
  int code;
  {
    ConsoleCapture quiet;
    code = MyExit(FatalError{101, 5}, reportDir_);
  }
  std::filesystem::current_path(cwd);
  EXPECT_EQ(code, 89);
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "Error code:        101");
  EXPECT_EQ(lines[4], "Error message:     Disk write error");
}

TEST_F(MyExitTest, WithoutALogTheSecondFailureEndsItWithoutAReport) {
  // An empty name, unlike a path that cannot be opened, stops the handler at the log step: the
  // console line is out, but no report follows.
  LogFile = "";
  {
    ConsoleCapture cap;
    // 102 is "File not assigned" in the table above, and it replaces the original error's code 2.
    EXPECT_EQ(MyExit(FatalError{2, 0x1234}, reportDir_), 102);
    if (ConsoleCapture::Plain()) {
      EXPECT_EQ(cap.Take(), "\x07 Fatal System Error\x07\n");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/NMGATE.ERR"));
}

// A report that cannot be written: the run ends with the code of that
// failure, except that a failure whose code would be 0 or 2 (here "file not
// found", the report's directory is missing) ends it with 102, never with a
// code that callers read as success or as "nothing to do".
TEST_F(MyExitTest, AFailedReportNeverEndsWithTwo) {
  int code;
  {
    ConsoleCapture quiet;
    // The error passed in has code 5, so the 102 expected below can come neither from it nor from
    // the usual 89.
    code = MyExit(FatalError{5, 0x0101}, dir_ + "/missing/");
  }
  EXPECT_EQ(code, 102);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

// A log that cannot be written is named on the console with the reason,
// and the report still goes to NMGATE.ERR.
TEST_F(MyExitTest, ALogThatCannotBeWrittenIsNamedAndTheReportStillGoesOut) {
  LogFile = dir_ + "/nodir/NMGATE.LOG";
  {
    ConsoleCapture cap;
    // The third value is the system's error number; its text becomes the reason at the end of the
    // console line.
    EXPECT_EQ(MyExit(FatalError{2, 0x1234, ENOENT}, reportDir_), 89);
    if (ConsoleCapture::Plain()) {
      EXPECT_EQ(cap.Take(), "\x07 Fatal System Error\x07\n  Log file " + LogFile +
                                " cannot be written: No such file or directory\n");
    }
  }
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 6u);
  // The report carries the code of the error passed in.
  EXPECT_EQ(lines[2], "Error code:        2");
}

}  // namespace
