// Whole runs at the start: the banner, the help screen and the command-line
// forms that decide where the configuration file is looked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Runs the built program in a fresh sandbox for each case and checks exit code, console lines and
// the files left behind. The configuration tests go through ExpectMissing: with no file in place,
// the run names the path it tried, and that shows how the options were read. The option-form test
// then puts a configuration at that path and runs the same arguments again, so the name printed is
// also proved to be the one opened. Expected screens are built from kBanner and kHelp, whose empty
// strings are blank console lines and count in the comparisons.
const std::vector<std::string> kBanner = {"", "NMGATE - v0.82\xE1", "Compiled: July 25, 1996"};

const std::vector<std::string> kHelp = {
    "",
    "NMGATE command-line options",
    "",
    "  -C = Config Filename (Default = NMGATE.CFG)",
    "  -D = Debug mode",
    "  -H = Help (You're reading it!)",
    "  -P = Path to config file",
    "  -T = Test Mode (Does NOT Delete/Kill Messages or Files)",
    "  -V = Verbose Logging (Logs DEBUG info)",
    "",
    "Example: NMGATE -PC:\\HUBDIR -CMYSYSTEM.CFG -D -T",
    "",
    "",
};



// The run looked for its configuration at `tried` and found nothing there.
// Each argument of `ignored` is named on the way.
void ExpectMissing(const RunResult& r, const std::string& tried,
                   const std::vector<std::string>& ignored = {}) {
  EXPECT_EQ(r.ExitCode, 255);
  std::vector<std::string> want = kBanner;
  // Ignored arguments are expected in command-line order, after the banner and before the
  // configuration is looked for.
  for (const std::string& a : ignored) want.push_back("? Ignored argument: " + a);
  for (const char* l : {"", "Obtaining configuration information ...", "", ""}) want.push_back(l);
  want.push_back(tried + " file is missing!");
  want.push_back("Please consult the documentation for help on creating one.");
  EXPECT_EQ(ConsoleLines(r.Console), want);
}

TEST(Startup, VersionShowsOnlyTheBannerBytesUnconverted) {
  Sandbox box;
  // Standard output is a file here, so even a UTF-8 locale leaves the
  // code page 437 byte of the version as it is.
  RunResult r = box.Run({"--version"}, "cwd", "2026-12-22 14:03:27", {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Console, "\nNMGATE - v0.82\xE1\nCompiled: July 25, 1996\n");
  EXPECT_EQ(r.Errors, "");
  EXPECT_TRUE(box.List("cwd").empty());
}

TEST(Startup, HelpScreenEndsTheRunBeforeAnythingIsRead) {
  // The letter counts in either case and after either sign, text after it does not matter, and -H
  // wins wherever it stands among other options.
  const std::vector<std::vector<std::string>> forms = {
      {"-H"}, {"/h"}, {"-Help me"}, {"-D", "-H", "-T"}, {"-H", "-Cnowhere.cfg"},
  };
  for (const auto& form : forms) {
    Sandbox box;
    // A complete configuration is there: help still reads and logs nothing.
    box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
    box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
    std::vector<std::string> args = {"-P" + box.Path("cfg")};
    args.insert(args.end(), form.begin(), form.end());
    RunResult r = box.Run(args);
    SCOPED_TRACE(form.front());
    EXPECT_EQ(r.ExitCode, 0);
    std::vector<std::string> want = kBanner;
    want.insert(want.end(), kHelp.begin(), kHelp.end());
    EXPECT_EQ(ConsoleLines(r.Console), want);
    EXPECT_FALSE(box.Exists("cfg/gate.log"));
    // An exact listing also catches a stray NMGATE.ERR or temporary file.
    EXPECT_EQ(box.List("cfg"), std::vector<std::string>{"NMGATE.CFG"});
    EXPECT_EQ(box.Read("net/1.MSG"), MsgBytes(StoredMsg{}));
    EXPECT_TRUE(box.List("out").empty());
    EXPECT_TRUE(box.List("cwd").empty());
  }
}

TEST(Startup, OptionFormsChooseTheConfigurationFile) {
  struct Case {
    std::vector<std::string> args;
    std::string tried;  // relative names are taken from cwd/
    std::vector<std::string> ignored = {};
  };
  // "@" becomes the sandbox's root. A repeated option replaces the earlier one, so -Cfirst.cfg
  // then /Csecond.cfg tries second.cfg. An absolute -C drops the -P directory, and a bare -P with
  // nothing after it leaves the current directory. The last row has slash arguments with a further
  // slash in them: these are ignored, though /p and /Csecond.cfg are accepted.
  const Case cases[] = {
      {{"-P@/cfg"}, "@/cfg/NMGATE.CFG"},
      {{"-P@/cfg/"}, "@/cfg/NMGATE.CFG"},
      {{"-P", "@/cfg"}, "@/cfg/NMGATE.CFG"},
      {{"/p", "@/cfg/"}, "@/cfg/NMGATE.CFG"},
      {{"-p@/Mixed/Case"}, "@/Mixed/Case/NMGATE.CFG"},
      {{"-P@/cfg", "-cMy.Cfg"}, "@/cfg/My.Cfg"},
      {{"-P@/cfg", "-Csub/rel.cfg"}, "@/cfg/sub/rel.cfg"},
      {{"-P@/cfg", "-Cfirst.cfg", "/Csecond.cfg"}, "@/cfg/second.cfg"},
      {{"-P@/nowhere", "-P@/cfg"}, "@/cfg/NMGATE.CFG"},
      {{"-P@/cfg", "-C@/other/abs.cfg"}, "@/other/abs.cfg"},
      {{"-P"}, "NMGATE.CFG"},
      {{"-P@/cfg", "-X", "Q", "-", "/", "-Z@/elsewhere", "--"},
       "@/cfg/NMGATE.CFG",
       {"-X", "Q", "-", "/", "-Z@/elsewhere", "--"}},
      {{"-P@/cfg", "/P@/elsewhere", "/var/x"}, "@/cfg/NMGATE.CFG", {"/P@/elsewhere", "/var/x"}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    for (const char* d : {"Mixed", "Mixed/Case", "cfg/sub", "other"}) box.MakeDir(d);
    const std::string tried = At(box, c.tried);
    SCOPED_TRACE(tried);
    const std::vector<std::string> args = At(box, c.args);
    ExpectMissing(box.Run(args), tried, At(box, c.ignored));
    EXPECT_FALSE(box.Exists("cfg/gate.log"));

    // Write takes names below the root, so the root and its slash are cut off: with root /tmp/b,
    // /tmp/b/cfg/My.Cfg becomes cfg/My.Cfg. A relative name belongs under cwd/, where the run
    // starts.
    box.Write(tried[0] == '/' ? tried.substr(box.Path().size() + 1) : "cwd/" + tried,
              ConfigText(DefaultConfig(box)));
    RunResult r = box.Run(args);
    // Code 2 means nothing to do: the configuration was read and the netmail directory is empty.
    EXPECT_EQ(r.ExitCode, 2) << r.Console;
    EXPECT_TRUE(box.Exists("cfg/gate.log"));
  }
}

TEST(Startup, WithoutOptionsTheConfigurationIsBesideTheProgram) {
  char real[PATH_MAX];
  ASSERT_NE(::realpath(NmgateBinary().c_str(), real), nullptr);
  std::string dir(real);
  // Keeps the last slash, so the file name can be appended directly.
  dir.resize(dir.rfind('/') + 1);
  const std::string tried = dir + "NMGATE.CFG";
  // A real configuration there would be used by the run, so the missing-file check could not hold.
  if (::access(tried.c_str(), F_OK) == 0) GTEST_SKIP() << tried << " exists";
  Sandbox box;
  ExpectMissing(box.Run({}), tried);
}

TEST(Startup, OddArgumentsNeverUpsetTheRun) {
  // Longer than a Linux path may be (4096 bytes), yet below the system's limit of 131072 for one
  // argument, so the program does start.
  const std::string big(100000, 'A');
  struct Case {
    std::vector<std::string> args;
    std::string tried;
    std::vector<std::string> ignored = {};
  };
  // The last row shows that -D, -T and -V accept trailing text: none of them is listed as ignored.
  const Case cases[] = {
      {{"-P@/cfg", "-C" + big}, "@/cfg/" + big},
      {{"-P" + big}, big + "/NMGATE.CFG"},
      {{"-P@/cfg", big, "-X" + big, "/" + big}, "@/cfg/NMGATE.CFG", {big, "-X" + big, "/" + big}},
      {{"-P@/cfg", "\xFF\xFE\x01", "-\xFF", "/\x80\x7F", "-C\xFF\x1B[2J.cfg"},
       "@/cfg/\xFF\x1B[2J.cfg",
       {"\xFF\xFE\x01", "-\xFF", "/\x80\x7F"}},
      {{"-P@/\xFF\x01\x7F"}, "@/\xFF\x01\x7F/NMGATE.CFG"},
      {{"-P@/cfg", "-Dx\xFF", "-T\xFF", "-V" + big}, "@/cfg/NMGATE.CFG"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    SCOPED_TRACE(c.tried.substr(0, 40));
    ExpectMissing(box.Run(At(box, c.args)), At(box, c.tried), c.ignored);
  }
  Sandbox box;
  RunResult r = box.Run({"-H" + big + "\xFF"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ConsoleLines(r.Console).size(), kBanner.size() + kHelp.size());
}

}  // namespace
