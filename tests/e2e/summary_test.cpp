// Whole runs up to the scan: the log's set-up, the begin line, the settings
// summary, the message count, and fatal errors around the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "harness.h"

#ifndef FAULTSHIM_PATH
#define FAULTSHIM_PATH "libfaultshim.so"
#endif

namespace {

const char kCreating[] = "\r\xFE Creating system log";
const char kBegin[] = "----------  Tue 22 Dec 26, NMGATE 0.82\xE1";
const char kFatal[] = "\x07 Fatal System Error\x07";

// The log's lines with the time stamp checked and taken out: "m|text" for a
// stamped line written within the run's first minutes, other lines as they
// are.
std::vector<std::string> Marked(const std::string& log) {
  static const std::regex stamp("(.) 14:0[34]:[0-5][0-9]  (.*)");
  std::vector<std::string> out;
  for (const std::string& l : LogLines(log)) {
    std::smatch m;
    out.push_back(std::regex_match(l, m, stamp) ? m[1].str() + "|" + m[2].str() : l);
  }
  return out;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string FeedRow(int n) {
  return std::string("FTP Feed address #") + (n < 10 ? " " : "") + std::to_string(n) +
         " ..........: 2:250/" + std::to_string(100 + n) + ".0";
}

TEST(Summary, NewLogThenEveryRowWithItsMark) {
  Sandbox box;
  ConfigParts c = DefaultConfig(box);
  c.Feeds[0].Using = "2:250/123.1";
  c.Feeds[0].Extra = {"FTPIN /srv/in/uplink", "SEND_IMM", "SEND_CRASH", "IGNORE_DIR"};
  box.Write("cfg/NMGATE.CFG", ConfigText(c));
  const std::string log = box.Path("cfg/gate.log"), net = box.Path("net"), out = box.Path("out");

  // Row, log mark (0: console only), whether it needs -D.
  struct Row {
    std::string text;
    char mark;
    bool debugOnly;
  };
  const std::vector<Row> rows = {
      {"Primary address................: 2:250/123.0", ' ', false},
      {"System Operator................: Pat Example", ' ', false},
      {"Log file.......................: " + log, 0, false},
      {"Network mail path..............: " + net, ' ', false},
      {"FTP inbound path...............: /tmp/nmgate-ftp-in", ' ', false},
      {"FTP Feed address # 1 ..........: 2:250/99.0", ' ', false},
      {"     Using AKA.................: 2:250/123.1", ' ', false},
      {"FTP outbound path..............: " + out, ' ', false},
      {"FTP inbound path...............: /srv/in/uplink", ' ', false},
      {"Temporary Outbound Packet Name.: 00206Y.02R", '!', true},
      {"Messages marked DIR for FTPFeed will be ignored.", ' ', false},
      {"Messages marked CRASH will be sent.", ' ', false},
      {"Messages marked IMMediate will be sent.", ' ', false},
  };
  auto expected = [&](bool debug, std::vector<std::string>& console,
                      std::vector<std::string>& logged) {
    for (const Row& r : rows) {
      if (r.debugOnly && !debug) continue;
      console.push_back(r.text);
      if (r.mark) logged.push_back(std::string(1, r.mark) + "|" + r.text);
    }
    console.push_back("");
    console.push_back("Network mail directory contains: 0 messages");
    logged.push_back(" |Network mail directory contains: 0 messages");
  };

  // First run, no log yet, -D written out as a word.
  RunResult first = box.Run({"-P" + box.Path("cfg"), "-debug"});
  EXPECT_EQ(first.ExitCode, 2);
  std::vector<std::string> console = Joined(kStart, {kCreating});
  std::vector<std::string> logged = {"", "", kBegin};
  expected(true, console, logged);
  EXPECT_EQ(ConsoleLines(first.Console), console);
  EXPECT_EQ(first.Console.back(), '\n');
  EXPECT_EQ(Marked(box.Read("cfg/gate.log")), logged);
  const std::string afterFirst = box.Read("cfg/gate.log");

  // Second run on the same log: no status line, no extra empty line, and
  // -V alone does not show the packet name.
  RunResult second = box.Run({"-P" + box.Path("cfg"), "-V"});
  EXPECT_EQ(second.ExitCode, 2);
  console = kStart;
  std::vector<std::string> more = {"", kBegin};
  expected(false, console, more);
  EXPECT_EQ(ConsoleLines(second.Console), console);
  const std::string all = box.Read("cfg/gate.log");
  ASSERT_EQ(all.compare(0, afterFirst.size(), afterFirst), 0);
  EXPECT_EQ(Marked(all.substr(afterFirst.size())), more);
}

TEST(Summary, FeedListStopsAtTheFirstUndefinedEntry) {
  struct Case {
    const char* name;
    std::vector<bool> defined;  // one block per entry
    int listed;
  };
  const Case cases[] = {
      {"twelve feeds", std::vector<bool>(12, true), 12},
      {"a full table", std::vector<bool>(50, true), 50},
      {"a gap at feed 2", {true, false, true}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox box;
    ConfigParts c = DefaultConfig(box);
    c.FtpIn.clear();  // no global inbound row
    c.Feeds.clear();
    std::string blocks;
    for (size_t i = 0; i < k.defined.size(); ++i) {
      blocks += "BEGIN\r\n";
      if (k.defined[i])
        blocks +=
            "FTPFEED 2:250/" + std::to_string(101 + i) + ".0\r\nFTPOUT " + box.Path("out") + "\r\n";
      blocks += i == 0 ? "FTPIN /srv/in\r\nEND\r\n" : "PASSWORD x\r\nEND\r\n";
    }
    box.Write("cfg/NMGATE.CFG", ConfigText(c) + blocks);
    RunResult r = box.Run({"-P" + box.Path("cfg")});
    EXPECT_EQ(r.ExitCode, 2);

    std::vector<std::string> console =
        Joined(kStart, {
                           kCreating,
                           "Primary address................: 2:250/123.0",
                           "System Operator................: Pat Example",
                           "Log file.......................: " + box.Path("cfg/gate.log"),
                           "Network mail path..............: " + box.Path("net"),
                       });
    std::vector<std::string> logged = {
        "", "", kBegin, " |" + console[7], " |" + console[8], " |" + console[10]};
    for (int n = 1; n <= k.listed; ++n) {
      std::vector<std::string> feed = {FeedRow(n), "     Using AKA.................: 2:250/123.0",
                                       "FTP outbound path..............: " + box.Path("out")};
      if (n == 1) feed.push_back("FTP inbound path...............: /srv/in");
      for (const std::string& l : feed) {
        console.push_back(l);
        logged.push_back(" |" + l);
      }
    }
    console.push_back("");
    console.push_back("Network mail directory contains: 0 messages");
    logged.push_back(" |Network mail directory contains: 0 messages");
    EXPECT_EQ(ConsoleLines(r.Console), console);
    EXPECT_EQ(Marked(box.Read("cfg/gate.log")), logged);
  }
}

TEST(Summary, MessageCountWithAndWithoutMessages) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> consoleTail, logTail;
  };
  const Case cases[] = {
      {{},
       {"", "Network mail directory contains: 0 messages"},
       {" |Network mail directory contains: 0 messages"}},
      {{"7.msg", "40000.MSG", "3.MSG"},
       {"", "Network mail directory contains: 3 messages numbered 3 to 40000.", "", ""},
       {" |Network mail directory contains: 3 messages", " |numbered 3 to 40000."}},
  };
  for (const Case& k : cases) {
    Sandbox box;
    box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
    StoredMsg elsewhere;  // for no feed: nothing is sent
    elsewhere.Dest_Net = 999;
    for (const std::string& n : k.names) box.Write("net/" + n, MsgBytes(elsewhere));
    RunResult r = box.Run({"-P" + box.Path("cfg")});
    EXPECT_EQ(r.ExitCode, 2);
    std::vector<std::string> console = ConsoleLines(r.Console);
    ASSERT_GE(console.size(), k.consoleTail.size());
    EXPECT_EQ(std::vector<std::string>(console.end() - k.consoleTail.size(), console.end()),
              k.consoleTail);
    std::vector<std::string> log = Marked(box.Read("cfg/gate.log"));
    ASSERT_GE(log.size(), k.logTail.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - k.logTail.size(), log.end()), k.logTail);
    for (const std::string& n : k.names) EXPECT_EQ(box.Read("net/" + n), MsgBytes(elsewhere));
    EXPECT_TRUE(box.List("out").empty());
    EXPECT_TRUE(box.List("cwd").empty());
  }
}

// A log that cannot be created or written: the run still reports to
// NMGATE.ERR, and the console names the log and the system's reason.
TEST(Summary, FatalErrorWhileTheLogIsSetUpIsReportedAndNamesTheLog) {
  struct Case {
    const char* logFile;  // "@" stands for the sandbox's root
    int code;             // the report's error code
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"@/nodir/gate.log",
       2,
       {kCreating, kFatal,
        "  Log file @/nodir/gate.log cannot be written: No such file or directory"}},
      {"/dev/full", 101, {kFatal, "  Log file /dev/full cannot be written: No space left on device"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.logFile);
    if (std::string(k.logFile) == "/dev/full" && ::access("/dev/full", W_OK) != 0) continue;
    Sandbox box;
    ConfigParts c = DefaultConfig(box);
    c.LogFile = k.logFile[0] == '@' ? box.Path() + (k.logFile + 1) : k.logFile;
    box.Write("cfg/NMGATE.CFG", ConfigText(c));
    box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
    RunResult r = box.Run({"-P" + box.Path("cfg")});
    EXPECT_EQ(r.ExitCode, 89);
    EXPECT_EQ(ConsoleLines(r.Console), Joined(kStart, At(box, k.tail)));
    EXPECT_EQ(box.List("cfg"), (std::vector<std::string>{"NMGATE.CFG", "NMGATE.ERR"}));
    EXPECT_NE(box.Read("cfg/NMGATE.ERR").find("\r\nError code:        " + std::to_string(k.code) +
                                               "\r\n"),
              std::string::npos)
        << box.Read("cfg/NMGATE.ERR");
    EXPECT_FALSE(box.Exists("nodir"));
    EXPECT_TRUE(box.List("cwd").empty());
    EXPECT_EQ(box.Read("net/1.MSG"), MsgBytes(StoredMsg{}));
  }
}

// A system whose run ends with a fatal error after the log is set up: two
// feeds; the first sends a message, the second's only message is held back
// (its attached file is missing), so its temporary packet is empty at the
// end of the run and is deleted then.  The fault library makes that
// deletion fail with "no such file".
struct LateFatal {
  StoredMsg HeldBack;            // the second feed's message
  std::vector<std::string> Env;  // the environment of a failing run
};

// Writes the configuration of that system.
LateFatal SetUpLateFatal(Sandbox& box) {
  ConfigParts c = DefaultConfig(box);
  FeedCfg second;
  second.FtpFeed = "2:250/77.0";
  second.FtpOut = box.Path("out");
  c.Feeds.push_back(second);
  box.Write("cfg/NMGATE.CFG", ConfigText(c));
  LateFatal f;
  f.HeldBack.Dest_Node = 77;
  f.HeldBack.Attrib = 0x0110;  // local, file attach
  f.HeldBack.Subj = box.Path("missing.zip");
  f.Env = {std::string("LD_PRELOAD=") + FAULTSHIM_PATH, "FAULT_ROOT=" + box.Path(),
           "FAULT_UNLINK_FAIL=\?\?\?\?\?\?.\?\?\?", "FAULT_UNLINK_ERRNO=2"};
  return f;
}

TEST(Summary, FatalErrorAfterSetUpIsLoggedAndReported) {
  Sandbox box;
  const LateFatal late = SetUpLateFatal(box);

  const std::regex report(
      "-{52}\r\n"
      "Error occured:     14:0[34]:[0-5][0-9]  Tuesday December 22, 2026\r\n"
      "Error code:        2\r\n"
      "Error type:        DOS error\r\n"
      "Error message:     File not found\r\n"
      "Error location:    ([0-9A-F]{4}:[0-9A-F]{4})\r\n");
  // Two runs report into the -P directory; a third, with an empty one and
  // the configuration named by an absolute -C, into the current directory.
  struct Run {
    std::vector<std::string> args;
    const char* cwd;
  };
  const Run runs[] = {
      {{"-P" + box.Path("cfg")}, "cwd"},
      {{"-P" + box.Path("cfg")}, "cwd2"},
      {{"-P", "-C" + box.Path("cfg/NMGATE.CFG")}, "cwd3"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.cwd);
    box.MakeDir(run.cwd);
    box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
    box.Write("net/2.MSG", MsgBytes(late.HeldBack));
    for (const std::string& name : box.List("out")) ::unlink(box.Path("out/" + name).c_str());
    RunResult r = box.Run(run.args, run.cwd, "2026-12-22 14:03:27", late.Env);
    EXPECT_EQ(r.ExitCode, 89);
    std::vector<std::string> console = ConsoleLines(r.Console);
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console.back(), kFatal);
    EXPECT_EQ(console[console.size() - 2], "+ Processing temporary packets");
    std::vector<std::string> log = Marked(box.Read("cfg/gate.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"+|Processing temporary packets",
                                        "!|Unrecoverable error: Please review NMGATE.ERR"}));
  }
  const std::string twice = box.Read("cfg/NMGATE.ERR");
  ASSERT_EQ(twice.size() % 2, 0u);
  const std::string one = twice.substr(0, twice.size() / 2), two = twice.substr(one.size());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(one, m, report)) << one;
  const std::string location = m[1].str();
  ASSERT_TRUE(std::regex_match(two, m, report)) << two;
  EXPECT_EQ(m[1].str(), location);  // the same place both times
  const std::string third = box.Read("cwd3/NMGATE.ERR");
  ASSERT_TRUE(std::regex_match(third, m, report)) << third;
  EXPECT_EQ(m[1].str(), location);
  EXPECT_FALSE(box.Exists("cwd/NMGATE.ERR"));
  EXPECT_FALSE(box.Exists("cwd2/NMGATE.ERR"));
}

}  // namespace

namespace {

// A fatal stop whose report cannot be written either (the -P directory for
// NMGATE.ERR is missing: "file not found", code 2) ends with 102, never
// with 2, which callers read as "nothing to do".
TEST(Summary, AFatalStopNeverEndsWithTheNothingToDoCode) {
  Sandbox box;
  const LateFatal late = SetUpLateFatal(box);
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  box.Write("net/2.MSG", MsgBytes(late.HeldBack));
  RunResult r = box.Run({"-P" + box.Path("noreport"), "-C" + box.Path("cfg/NMGATE.CFG")}, "cwd",
                        "2026-12-22 14:03:27", late.Env);
  EXPECT_EQ(r.ExitCode, 102) << r.Console;
  EXPECT_EQ(ConsoleLines(r.Console).back(), kFatal);
  EXPECT_EQ(LogTexts(box.Read("cfg/gate.log")).back(),
            "Unrecoverable error: Please review NMGATE.ERR");
  EXPECT_FALSE(box.Exists("noreport"));
}

}  // namespace
