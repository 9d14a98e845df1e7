// Command-line options: letters in any case after "-" or "/", values as
// typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "main/cmdline.h"
#include "platform/fault.h"

namespace {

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
      {{"/P/Srv/Hub"}, {.path = "/Srv/Hub/"}},
      {{"-Prelative"}, {.path = "relative/"}},
      {{"-P"}, {.path = ""}},
      {{"-P/a", "-P/b"}, {.path = "/b/"}},
      {{"-P/etc/ftn", "-CMYSYSTEM.CFG"}, {.config = "MYSYSTEM.CFG", .path = "/etc/ftn/"}},
      // Nothing that is no option changes anything.
      {{"-X"}, {}},
      {{"Q"}, {}},
      {{"/"}, {}},
      {{"-"}, {}},
      {{""}, {}},
      {{"D"}, {}},
      {{"C:\\X"}, {}},
      {{"--Debug"}, {}},
      {{"-X", "Q", "/", "-D"}, {.debug = true}},
  };
  for (const Case& c : cases) {
    Reset();
    ConsoleCapture cap;
    EXPECT_NO_THROW(ProcessCommandLine(c.args, opts)) << Show(c.args);
    ExpectState(c.want, Show(c.args));
    EXPECT_EQ(cap.Take(), "") << Show(c.args);
  }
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
      {{"--help", "-T"}, {}, true},
      {{"-V", "--version", "-D"}, {.verbose = true}, false},
  };
  for (const Case& c : cases) {
    Reset();
    ConsoleCapture cap;
    try {
      ProcessCommandLine(c.args, opts);
      ADD_FAILURE() << Show(c.args) << " did not end the run";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.Code, 0) << Show(c.args);
    }
    std::string out = cap.Take();
    if (ConsoleCapture::Plain()) {
      EXPECT_EQ(out, c.showsHelp ? help : "") << Show(c.args);
    }
    ExpectState(c.want, Show(c.args));
  }
}

}  // namespace
