// nmgate --check: the configuration read as a run reads it, shown with
// every feed and rule, warnings with their lines and errors that name what
// is wrong; it changes nothing on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "pkt_expect.h"
#include "tree_snapshot.h"

using namespace e2e;

namespace {

// The lines of a check that begin with "Warning:".
std::vector<std::string> WarningLines(const std::string& console) {
  std::vector<std::string> w;
  // Only a match at position 0 counts, so the closing "Configuration check: 1 warning(s)." line is
  // not picked up. Order is kept, because the callers compare the list as a sequence.
  for (const std::string& l : ConsoleLines(console))
    if (l.rfind("Warning:", 0) == 0) w.push_back(l);
  return w;
}

// A sandbox configuration whose directories all exist: global FTPIN in/.
ConfigParts CheckConfig(const Sandbox& box) {
  // The directory must exist before the check runs, or the clean configuration would already draw
  // a warning for a missing FTPIN.
  box.MakeDir("in");
  ConfigParts c = DefaultConfig(box);
  c.FtpIn = box.Path("in");
  return c;
}

// One row of the table: Edit changes the clean configuration, and the rest is what the check must
// then print and return. In this table Exit is 0 for no warnings, 1 for warnings, 254 for missing
// keywords and 245 for BEGIN and END out of order. Rows that end in an error fill Tail, as no
// closing count is expected from them.
struct CheckCase {
  const char* Name;
  std::function<void(const Sandbox&, ConfigParts&)> Edit;  // on the clean configuration
  int Exit;
  std::vector<std::string> Warnings;   // every warning line, "@" for the sandbox
  std::vector<std::string> Tail = {};  // the last console lines, when they matter
};

// Found by GoogleTest through argument-dependent lookup, so a failing row is reported by name and
// not as a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

class Check : public ::testing::TestWithParam<CheckCase> {};

// Each row gets its own sandbox, is edited, written out and checked once. The warnings are
// compared as a whole list, so one too many, one missing or a changed order fails the row as much
// as a wrong text.
TEST_P(Check, WarnsWithLinesAndWritesNothing) {
  const CheckCase& c = GetParam();
  Sandbox box;
  ConfigParts cfg = CheckConfig(box);
  c.Edit(box, cfg);
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  // A waiting message gives the check something to act on: if it went on to export as an ordinary
  // run does, the message or the outbound directory would change and the snapshots would differ.
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  // Taken only after the configuration and the message are written, so that any difference comes
  // from the check itself.
  const auto before = TreeSnapshot(box.Path());
  RunResult r = box.Run({"-P", box.Path("cfg"), "--check"});
  EXPECT_EQ(r.ExitCode, c.Exit) << r.Console;
  EXPECT_EQ(WarningLines(r.Console), At(box, c.Warnings)) << r.Console;
  const std::vector<std::string> lines = ConsoleLines(r.Console);
  if (!c.Tail.empty()) {
    // This has to stop the test when it fails: with fewer lines than the tail, the iterator
    // subtraction below would reach before the start of the vector.
    ASSERT_GE(lines.size(), c.Tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - c.Tail.size(), lines.end()), At(box, c.Tail));
  } else {
    // The check counts its own warnings, not the reader's lines among them.
    size_t n = 0;
    // Adds 1 for each expected warning that carries a line number. In PatternThatCannotBeCompleted
    // two warnings are expected, but the first, from the reader, has no "line" after "Warning:",
    // so n is 1 and the summary must say "1 warning(s)."
    for (const std::string& w : c.Warnings) n += w.rfind("Warning: line", 0) == 0;
    EXPECT_EQ(lines.back(), n ? "Configuration check: " + std::to_string(n) + " warning(s)."
                              : "Configuration check: no warnings.");
  }
  EXPECT_TRUE(TreeSnapshot(box.Path()) == before) << "the check changed the sandbox";
}

auto Global(std::vector<std::string> lines) {
  return [lines](const Sandbox&, ConfigParts& c) {
    c.Extra.insert(c.Extra.end(), lines.begin(), lines.end());
  };
}
auto InFeed(std::vector<std::string> lines) {
  return [lines](const Sandbox&, ConfigParts& c) {
    c.Feeds[0].Extra.insert(c.Feeds[0].Extra.end(), lines.begin(), lines.end());
  };
}
// A second feed 2:250/88.0 with its own outbound out2/ (or out/ with shared).
auto SecondFeed(std::vector<std::string> lines, bool shared = false) {
  return [lines, shared](const Sandbox& box, ConfigParts& c) {
    box.MakeDir("out2");
    c.Feeds.push_back(Feed(box, "2:250/88.0", shared ? "out" : "out2", lines));
  };
}
auto Both(std::function<void(const Sandbox&, ConfigParts&)> a,
          std::function<void(const Sandbox&, ConfigParts&)> b) {
  return [a, b](const Sandbox& box, ConfigParts& c) { a(box, c), b(box, c); };
}

// The opening lines of the MissingKeywords tail. They pass through At with the rest of the tail,
// which puts the sandbox path in place of the "@".
const char* const kIncomplete[] = {
    "Error: Configuration file missing information!", " Used: @/cfg/NMGATE.CFG",
    "       Please consult the documentation for help on making it complete."};

INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    ::testing::Values(
        CheckCase{"Clean", [](const Sandbox&, ConfigParts&) {}, 0, {}},
        CheckCase{"KeywordTypo",
                  InFeed({"ROUTE_FOR 2:ALL"}),
                  1,
                  {"Warning: line 10: \"ROUTE_FOR\" is no keyword; the line is ignored (did you "
                   "mean ROUTE-FOR?)."}},
        CheckCase{"NoKeywordNearby",
                  Global({"COLOUR blue"}),
                  1,
                  {"Warning: line 7: \"COLOUR\" is no keyword; the line is ignored."}},
        CheckCase{"FeedKeywordOutsideABlock",
                  Global({"send_crash"}),
                  1,
                  {"Warning: line 7: SEND_CRASH outside a BEGIN/END block is ignored."}},
        CheckCase{"PatternThatCannotBeCompleted",
                  InFeed({"ROUTE-FOR 5 2:251/ALL"}),
                  1,
                  // The reader's own warning, then the check's with its line.
                  {"Warning: Route pattern \"5\" can't be completed! Ignored.",
                   "Warning: line 10: route pattern \"5\" can't be completed; it is ignored."}},
        CheckCase{"LongPassword",
                  InFeed({"PASSWORD HubPassword9"}),
                  1,
                  {"Warning: line 10: the password of feed #1 2:250/99.0 has 12 characters; a "
                   "packet holds 8, so it will be cut to the first 8."}},
        CheckCase{"NetDirMissing",
                  [](const Sandbox& box, ConfigParts& c) { c.NetDir = box.Path("nowhere"); },
                  1,
                  {"Warning: line 5: NETDIR \"@/nowhere\" is missing."}},
        CheckCase{"FtpOutNotADirectory",
                  [](const Sandbox& box, ConfigParts& c) {
                    // A plain file at the configured path: it exists, so the check has to tell "is
                    // not a directory" apart from "is missing".
                    box.Write("afile", "x");
                    c.Feeds[0].FtpOut = box.Path("afile");
                  },
                  1,
                  {"Warning: line 9: FTPOUT of feed #1 2:250/99.0 \"@/afile\" is not a "
                   "directory."}},
        CheckCase{"FeedFtpInMissing",
                  [](const Sandbox& box, ConfigParts& c) {
                    c.Feeds[0].Extra = {"FTPIN " + box.Path("gone")};
                  },
                  1,
                  {"Warning: line 10: FTPIN of feed #1 2:250/99.0 \"@/gone\" is missing."}},
        CheckCase{"TwoFeedsOneFtpOut",
                  SecondFeed({}, true),
                  1,
                  {"Warning: line 13: feed #2 2:250/88.0 has the FTPOUT of feed #1 2:250/99.0 "
                   "(line 9): each would see the other's packets."}},
        CheckCase{"RuleCoveredInItsFeed",
                  InFeed({"ROUTE-FOR 2:ALL", "ROUTE-FOR 2:250/ALL"}),
                  1,
                  {"Warning: line 11: ROUTE-FOR 2:250/*.* of feed #1 2:250/99.0 can never match: "
                   "ROUTE-FOR 2:*/*.* (line 10) before it takes every address it does."}},
        CheckCase{"RuleCoveredByAnEarlierFeed",
                  Both(InFeed({"ROUTE-FOR 2:ALL"}), SecondFeed({"ROUTE-FOR 2:251/ALL"})),
                  1,
                  {"Warning: line 15: ROUTE-FOR 2:251/*.* of feed #2 2:250/88.0 can never match: "
                   "ROUTE-FOR 2:*/*.* (line 10) of feed #1 takes every address it does first."}},
        CheckCase{
            "EarlierFeedWithAnExceptLetsItThrough",
            Both(InFeed({"ROUTE-FOR 2:ALL EXCEPT 2:251/5"}), SecondFeed({"ROUTE-FOR 2:251/ALL"})),
            0,
            {}},
        CheckCase{"ExceptBeforeAnyRouteFor",
                  InFeed({"EXCEPT 2:250/ALL", "ROUTE-FOR 2:ALL"}),
                  1,
                  {"Warning: line 10: EXCEPT 2:250/*.* of feed #1 2:250/99.0 can never withhold "
                   "anything: no ROUTE-FOR before it in its feed takes these addresses."}},
        CheckCase{"EmptyBlockEndsTheTable",
                  Global({"BEGIN", "END"}),
                  1,
                  {"Warning: line 7: this block has no FTPFEED or FTPOUT, so it and every block "
                   "after it are never used."}},
        CheckCase{
            "MissingKeywords",
            [](const Sandbox&, ConfigParts& c) {
              // Two keywords are emptied at once, so the last line must name both and not stop at
              // the first one found.
              c.Sysop.clear();
              c.NetDir.clear();
            },
            254,
            {},
            {kIncomplete[0], kIncomplete[1], kIncomplete[2], "       Missing: SYSOP, NETDIR"}},
        CheckCase{"NestedBegin",
                  InFeed({"BEGIN"}),
                  245,
                  {},
                  {"Error: BEGIN out of sequence! Nested BEGINs not allowed!!",
                   "       Line 10: BEGIN, while the block begun on line 7 has no END."}},
        CheckCase{"EndBeforeBegin",
                  Global({"END"}),
                  245,
                  {},
                  {"Error: END out of sequence! Can't END before BEGIN!!",
                   "       Line 7: END, with no BEGIN before it."}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CheckRun, AMissingFileEndsWith255AndWritesNothing) {
  Sandbox box;
  // The sandbox is left without an NMGATE.CFG, and the comparison at the end also catches a check
  // that creates one, or a log, on its way out.
  const auto before = TreeSnapshot(box.Path());
  RunResult r = box.Run({"-P", box.Path("cfg"), "--check"});
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(ConsoleLines(r.Console).back(),
            "Please consult the documentation for help on creating one.");
  EXPECT_TRUE(TreeSnapshot(box.Path()) == before);
}

TEST(CheckRun, ADirectoryThisUserMayNotWriteIsNamed) {
  Sandbox box;
  ConfigParts cfg = CheckConfig(box);
  box.MakeDir("locked");
  // Takes the write permission from the owner too, which is enough to lock out an ordinary user
  // but not root.
  ASSERT_EQ(::chmod(box.Path("locked").c_str(), 0555), 0);
  cfg.Feeds[0].FtpOut = box.Path("locked");
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  // Launched directly instead of through the sandbox's Run, because the program itself may have to
  // be replaced below.
  LaunchOptions opt;
  opt.Cwd = box.Path("cwd");
  opt.Args = {"-P", box.Path("cfg"), "--check"};
  if (::geteuid() == 0) {
    // Root may write anywhere: the check runs as nobody, who may read the
    // sandbox but write none of it.
    for (const char* d : {"", "cfg", "net", "out", "cwd", "in"})
      ASSERT_EQ(::chmod(box.Path(d).c_str(), 0755), 0) << d;
    // The other user must still be able to read the configuration, or the check would fail on that
    // before looking at any directory.
    ASSERT_EQ(::chmod(box.Path("cfg/NMGATE.CFG").c_str(), 0644), 0);
    // setpriv becomes the program and nmgate one of its arguments. The insertion at the front
    // gives: setpriv, the three identity options, the nmgate binary, then -P, the directory and
    // --check. Clearing the groups keeps root's supplementary groups from granting access that the
    // new user should not have.
    opt.Program = "setpriv";
    opt.Args.insert(opt.Args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", NmgateBinary()});
  }
  RunResult r = Launch(opt);
  EXPECT_EQ(r.ExitCode, 1) << r.Console << r.Errors;
  std::vector<std::string> want = {
      At(box,
         "Warning: line 9: FTPOUT of feed #1 2:250/99.0 \"@/locked\" is not writable by this "
         "user.")};
  // The directories set to 0755 above belong to root, so the new user can enter but not write
  // them, and NETDIR and FTPIN are reported too. They come first because the warnings follow the
  // line numbers: 5, 6, then 9. Reading want[0] while assigning to want is fine, since the new
  // list is complete before the old one is replaced.
  if (::geteuid() == 0) {
    // As nobody the rest of the sandbox is not writable either.
    want = At(box, {"Warning: line 5: NETDIR \"@/net\" is not writable by this user.",
                    "Warning: line 6: FTPIN \"@/in\" is not writable by this user.", want[0]});
  }
  EXPECT_EQ(WarningLines(r.Console), want) << r.Console;
}

TEST(CheckRun, TheExampleSystemIsShownWholeAndClean) {
  Sandbox box;
  // The example is copied into the directory the run starts in, so "-P ." finds it and its
  // relative paths, such as netmail and outbound/hub, resolve there.
  CopyExample(box.Path("cwd"));
  const auto before = TreeSnapshot(box.Path());
  RunResult r = box.Run({"-P", ".", "--check"});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<std::string> want = ::kStart;
  for (const char* l : {
           "Primary address................: 2:250/123.0",
           "System Operator................: Pat Example",
           "Log file.......................: nmgate.log",
           "Network mail path..............: netmail",
           "FTP inbound path...............: inbound",
           "FTP Feed address # 1 ..........: 2:250/99.0",
           "     Using AKA.................: 2:250/123.0",
           "FTP outbound path..............: outbound/hub",
           "Messages marked CRASH will be sent.",
           "FTP Feed address # 2 ..........: 2:250/10.0",
           "     Using AKA.................: 2:250/123.0",
           "FTP outbound path..............: outbound/uplink",
           "Messages marked DIR for FTPFeed will be ignored.",
           "",
           "Feeds, in the order they are tried: 2",
           "",
           "Feed #1 2:250/99.0 (block of line 12)",
           "  Using AKA ......: 2:250/123.0",
           "  Options ........: SEND_CRASH",
           "  FTP outbound ...: outbound/hub",
           "  FTP inbound ....: inbound (the global one)",
           "  Password .......: 6 characters",
           "  Rule 1 (line 17): ROUTE-FOR 2:*/*.*",
           "  Rule 2 (line 17): EXCEPT 2:250/*.*",
           "",
           "Feed #2 2:250/10.0 (block of line 21)",
           "  Using AKA ......: 2:250/123.0",
           "  Options ........: IGNORE_DIR",
           "  FTP outbound ...: outbound/uplink",
           "  FTP inbound ....: inbound (the global one)",
           "  Password .......: none",
           "  Rule 1 (line 24): ROUTE-FOR 2:250/10.*",
           "",
           "Configuration check: no warnings.",
       })
    want.push_back(l);
  EXPECT_EQ(ConsoleLines(r.Console), want);
  EXPECT_TRUE(TreeSnapshot(box.Path()) == before);
  // The listing gives a password only by its length. This looks through the raw console text, and
  // it still runs when the comparison of the lines above has failed.
  EXPECT_EQ(r.Console.find("SECRET"), std::string::npos);
}

}  // namespace
