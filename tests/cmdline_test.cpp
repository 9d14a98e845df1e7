// Command-line options: letters in any case after "-" or "/", values as
// typed, the POSIX forms, and the tools' long options.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "main/cmdline.h"
#include "platform/fault.h"

namespace {

// Runs ProcessCommandLine on argument lists and compares the options, the console text and the way
// the run ends. State holds the expected options, and its defaults match what Reset leaves, so a
// table row names only what its arguments change. ConsoleCapture collects standard output around
// the calls, because ignored arguments are reported there. Help and version requests are expected
// to leave by a RunStop with code 0 instead of returning.
struct State {
  bool debug = false, test = false, verbose = false;
  std::string config = "NMGATE.CFG", path = "/opt/nmgate/";
};

class CmdLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The values the driver sets before the options are read.
  void Reset() {
    // Options are written into the same object call after call, so without a fresh one a flag from
    // one table row would show up in the next.
    opts = RunOptions{};
    opts.DefaultPath = "/opt/nmgate/";
  }
  void ExpectState(const State& s, const std::string& what) {
    EXPECT_EQ(opts.Debug, s.debug) << what;
    EXPECT_EQ(opts.TestMode, s.test) << what;
    EXPECT_EQ(opts.LogDebug, s.verbose) << what;
    EXPECT_EQ(opts.ConfigFName, s.config) << what;
    EXPECT_EQ(opts.DefaultPath, s.path) << what;
  }
  RunOptions opts;
  static std::string Show(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "[" + a + "]";
    return s;
  }
};

TEST_F(CmdLineTest, OptionsSetFlagsAndPaths) {
  struct Case {
    std::vector<std::string> args;
    State want;
    std::vector<std::string> ignored = {};  // named in "?" lines, in order
  } cases[] = {
      {{}, {}},
      {{"-D"}, {.debug = true}},
      {{"/d"}, {.debug = true}},
      {{"-Debug"}, {.debug = true}},
      {{"-t"}, {.test = true}},
      {{"-Test"}, {.test = true}},
      {{"/V"}, {.verbose = true}},
      {{"-Verbose"}, {.verbose = true}},
      {{"-D", "-T", "-V"}, {.debug = true, .test = true, .verbose = true}},
      {{"-cMySystem.cfg"}, {.config = "MySystem.cfg"}},
      {{"/Cnmgate.cfg"}, {.config = "nmgate.cfg"}},
      {{"-C"}, {.config = ""}},
      {{"-Cone.cfg", "-Ctwo.cfg"}, {.config = "two.cfg"}},
      {{"-P/etc/ftn"}, {.path = "/etc/ftn/"}},
      {{"-p/etc/ftn/"}, {.path = "/etc/ftn/"}},
      {{"/PC:\\HUB"}, {.path = "C:\\HUB/"}},
      {{"-Prelative"}, {.path = "relative/"}},
      {{"-P"}, {.path = ""}},
      {{"-P/a", "-P/b"}, {.path = "/b/"}},
      {{"-P/etc/ftn", "-CMYSYSTEM.CFG"}, {.config = "MYSYSTEM.CFG", .path = "/etc/ftn/"}},
      // Nothing that is no option changes anything; each is named.
      {{"-X"}, {}, {"-X"}},
      {{"Q"}, {}, {"Q"}},
      {{"/"}, {}, {"/"}},
      {{"-"}, {}, {"-"}},
      {{""}, {}, {""}},
      {{"D"}, {}, {"D"}},
      {{"C:\\X"}, {}, {"C:\\X"}},
      {{"--Debug"}, {}, {"--Debug"}},
      {{"-X", "Q", "/", "-D"}, {.debug = true}, {"-X", "Q", "/"}},
  };
  // A path gets one closing slash: "-P/etc/ftn" and "-p/etc/ftn/" both give "/etc/ftn/", and a
  // bare "-P" gives "" rather than "/". When an option is repeated, the last one counts.
  for (const Case& c : cases) {
    Reset();
    ConsoleCapture cap;
    EXPECT_NO_THROW(ProcessCommandLine(c.args, opts)) << Show(c.args);
    ExpectState(c.want, Show(c.args));
    std::string lines;
    for (const std::string& a : c.ignored) lines += "? Ignored argument: " + a + "\n";
    // Rows without ignored arguments demand empty output, so a stray message fails them too.
    EXPECT_EQ(cap.Take(), lines) << Show(c.args);
  }
}

// The command line as a POSIX user types it: a blank after -C or -P, and
// paths that begin with "/".
struct PosixCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* Name;
  std::vector<std::string> Args;
  State Want;
  std::vector<std::string> Ignored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PosixCase; without it a failing case would be shown as raw bytes.
void PrintTo(const PosixCase& c, std::ostream* os) { *os << c.Name; }

class PosixLine : public CmdLineTest, public ::testing::WithParamInterface<PosixCase> {};

TEST_P(PosixLine, ReadsAsAPosixToolWould) {
  const PosixCase& c = GetParam();
  ConsoleCapture cap;
  EXPECT_NO_THROW(ProcessCommandLine(c.Args, opts));
  ExpectState(c.Want, c.Name);
  std::string lines;
  for (const std::string& a : c.Ignored) lines += "? Ignored argument: " + a + "\n";
  EXPECT_EQ(cap.Take(), lines);
}

// The slash is what makes these lines ambiguous. "/T" is an option, but "/P/etc/ftn" is an ignored
// path, although "-P/etc/ftn" would set one. After a bare "-P", "/tmp/d" is taken as the value,
// while "-T" is read as an option and leaves the path empty.
INSTANTIATE_TEST_SUITE_P(
    Table, PosixLine,
    ::testing::Values(
        PosixCase{"PathAfterABlank", {"-P", "/dir"}, {.path = "/dir/"}, {}},
        PosixCase{"ConfigAfterABlank", {"-C", "/path/file.cfg"}, {.config = "/path/file.cfg"}, {}},
        PosixCase{"BarePathIsNoHelpRequest", {"/home/x.cfg"}, {}, {"/home/x.cfg"}},
        PosixCase{"PathWithAVIsNoVerboseFlag", {"/var/x"}, {}, {"/var/x"}},
        PosixCase{"SlashLetterIsAnOption", {"/T"}, {.test = true}, {}},
        PosixCase{"OptionAfterPKeepsTheEmptyValue", {"-P", "-T"}, {.test = true, .path = ""}, {}},
        PosixCase{"SlashPathAfterPIsItsValue", {"-P", "/tmp/d", "-D"},
                  {.debug = true, .path = "/tmp/d/"}, {}},
        PosixCase{"SlashPWithAPathIsNoOption", {"/P/etc/ftn"}, {}, {"/P/etc/ftn"}},
        PosixCase{"EveryIgnoredArgumentNamed", {"/var/x", "-T", "extra"}, {.test = true},
                  {"/var/x", "extra"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CmdLineTest, ToolsTakeTheirModeAndRouteTakesAddresses) {
  ConsoleCapture cap;
  ProcessCommandLine({"--check"}, opts);
  EXPECT_EQ(opts.Mode, RunMode::Check);
  // No Reset before this call: a later mode replaces the earlier one, Check giving way to DryRun.
  ProcessCommandLine({"--dry-run", "-P", "/etc/ftn"}, opts);
  EXPECT_EQ(opts.Mode, RunMode::DryRun);
  EXPECT_EQ(opts.DefaultPath, "/etc/ftn/");
  Reset();
  // The first address stands before --route and must still be kept, though a bare word is
  // otherwise ignored. "x.cfg" belongs to -C and so is no address, and "-Q" is still reported.
  ProcessCommandLine({"2:5020/1042.3", "--route", "-C", "x.cfg", "5020/1042", "-Q"}, opts);
  EXPECT_EQ(opts.Mode, RunMode::Route);
  EXPECT_EQ(opts.ConfigFName, "x.cfg");
  EXPECT_EQ(opts.Addresses, (std::vector<std::string>{"2:5020/1042.3", "5020/1042"}));
  EXPECT_EQ(cap.Take(), "? Ignored argument: -Q\n");
}

TEST_F(CmdLineTest, HelpEndsTheRunWithCodeZeroAndLooksNoFurther) {
  const std::string help =
      "\n"
      "NMGATE command-line options\n"
      "\n"
      "  -C = Config Filename (Default = NMGATE.CFG)\n"
      "  -D = Debug mode\n"
      "  -H = Help (You're reading it!)\n"
      "  -P = Path to config file\n"
      "  -T = Test Mode (Does NOT Delete/Kill Messages or Files)\n"
      "  -V = Verbose Logging (Logs DEBUG info)\n"
      "\n"
      "Example: NMGATE -PC:\\HUBDIR -CMYSYSTEM.CFG -D -T\n"
      "\n"
      "\n";
  struct Case {
    std::vector<std::string> args;
    State want;
    bool showsHelp;
  } cases[] = {
      {{"-D", "-H", "-T"}, {.debug = true}, true},
      {{"/h"}, {}, true},
      {{"-Help", "-Cother.cfg"}, {}, true},
      {{"-V", "--version", "-D"}, {.verbose = true}, false},
  };
  for (const Case& c : cases) {
    Reset();
    ConsoleCapture cap;
    try {
      ProcessCommandLine(c.args, opts);
      // Reached only when the call returns, since a RunStop jumps to the handler.
      ADD_FAILURE() << Show(c.args) << " did not end the run";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.Code, 0) << Show(c.args);
    }
    std::string out = cap.Take();
    // Asked after Take() has put standard output back; during the capture the descriptor is a
    // scratch file and the answer would always be true.
    if (ConsoleCapture::Plain()) {
      EXPECT_EQ(out, c.showsHelp ? help : "") << Show(c.args);
    }
    // Arguments count up to the one that ends the run: "-D", "-H", "-T" leaves debug set and test
    // mode off.
    ExpectState(c.want, Show(c.args));
  }
}

TEST_F(CmdLineTest, LongHelpShowsTheToolsAndEndsWithZero) {
  ConsoleCapture cap;
  try {
    ProcessCommandLine({"--help", "-T"}, opts);
    ADD_FAILURE() << "--help did not end the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Code, 0);
  }
  const std::string out = cap.Take();
  // Only key words are looked for, so the rest of the long help can be reworded without touching
  // this test.
  for (const char* word : {"--check", "--route", "--dry-run", "-P /etc/ftn", "Usage: nmgate"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
  // This line belongs to the short help of -H; finding it here would mean that the wrong text was
  // shown.
  EXPECT_EQ(out.find("You're reading it"), std::string::npos);
  EXPECT_FALSE(opts.TestMode);
}

}  // namespace
