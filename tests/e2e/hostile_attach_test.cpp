// Whole runs with mail crafted against the gateway's files: a file attach
// from another system naming system files, names that leave the FTP
// inbound directory or lead out of it through a link, and the gateway's
// own files with KFS and TFS; stored messages that are links, swapped for
// a device, read in short pieces or read-only; control bytes in names.
// Each run shows the fault is gone and that nothing else changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "attach_run.h"
#include "harness.h"
#include "pkt_expect.h"

#ifndef FAULTSHIM_PATH
#define FAULTSHIM_PATH "libfaultshim.so"
#endif

namespace {

using namespace attachrun;

// "$I" the FTP inbound directory, "$C" cfg/, "$N" the netmail folder, "$W"
// the run's current directory; "$F" and "$O" as the gate expands them.
std::string Places(const Gate& g, std::string s) {
  for (const auto& [token, rel] : std::map<std::string, std::string>{
           {"$I", "in"}, {"$C", "cfg"}, {"$N", "net"}, {"$W", "cwd"}})
    for (size_t at; (at = s.find(token)) != std::string::npos;) s.replace(at, 2, g.box.Path(rel));
  return g.Expand(s);
}

// A file outside the sandbox, read whole.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A gate whose FTP inbound directory is in/, holding what a remote message
// may name; f/ holds what it may not.
struct Hostile : Gate {
  Hostile() {
    box.MakeDir("in");
    cfg.FtpIn = box.Path("in");
    box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
    box.Write("cfg/gate.log", "\r\n");
    box.Write("cfg/NMGATE.ERR", "an earlier report\r\n");
    box.Write("f/SECRET", "the secret\n");
    box.Write("in/A.ZIP", "zip A\r\n");
    box.Write("in/B.ARC", "arc B, longer\n");
    box.MakeDir("in/sub");
    ::mkfifo(box.Path("in/PIPE").c_str(), 0666);
    EXPECT_EQ(::symlink("../f/SECRET", box.Path("in/LINK").c_str()), 0);
    EXPECT_EQ(::symlink("A.ZIP", box.Path("in/NEAR").c_str()), 0);
    // The configuration under a second name inside the inbound directory.
    EXPECT_EQ(::link(box.Path("cfg/NMGATE.CFG").c_str(), box.Path("in/HARD.CFG").c_str()), 0);
    // A stored message already sent, which no run touches.
    StoredMsg sent;
    sent.Attrib = kLocal | kSent;
    box.Write("net/2.MSG", MsgBytes(sent));
  }
};

// The report of one file that is not copied, as the log and the console
// show it.
struct Report {
  std::vector<std::string> Log, Console;
};

Report Refused(const std::string& name, const std::string& why) {
  return {{"*          Total files attached: 1", "? Problem copying " + name, "  " + why},
          {"*         Total files attached: 1", "? Problem copying " + name, "  " + why}};
}

const char kOutside[] = "Not inside an FTP inbound directory: refused.";
const char kOwn[] = "One of the gateway's own files: refused.";
const char kIrregular[] = "Not a regular file: refused.";
const char kLink[] = "A link: refused.";

struct RefusedCase {
  std::string Name;
  bool Local;
  std::string Subject;  // with the place tokens
  std::string Flags;
  std::string Why;
  std::string Inbound = "in";  // the FTP inbound directory, sandbox-relative
};

std::vector<RefusedCase> RefusedCases() {
  std::vector<RefusedCase> v = {
      // A system file: one that neither KFS nor TFS could harm even if the
      // refusal failed, as the suite runs as root.
      {"SystemFileWithKfs", false, "/proc/version", "KFS", kOutside},
      {"SystemFileWithTfs", false, "/proc/version", "TFS", kOutside},
      {"ProcessEnvironment", false, "/proc/self/environ", "", kOutside},
      {"OutsideTheInbound", false, "$F/SECRET", "KFS", kOutside},
      {"DotDotOutOfTheInbound", false, "$I/../f/SECRET", "TFS", kOutside},
      {"RelativeNameOutOfTheInbound", false, "../f/SECRET", "KFS", kOutside},
      {"LinkOutOfTheInbound", false, "$I/LINK", "KFS", kLink},
      {"LinkWithinTheInbound", false, "$I/NEAR", "TFS", kLink},
      {"DirectoryInTheInbound", false, "$I/sub", "", kIrregular},
      {"PipeInTheInbound", false, "$I/PIPE", "", kIrregular},
      {"HardLinkOfTheConfiguration", false, "$I/HARD.CFG", "KFS", kOwn},
      {"HardLinkOfTheConfigurationLocal", true, "$I/HARD.CFG", "TFS", kOwn},
  };
  // Each of the gateway's own files, for a local message and for a remote
  // one whose inbound directory holds it, with each flag.
  const std::vector<std::pair<std::string, std::string>> own = {
      {"Configuration", "$C/NMGATE.CFG"}, {"Log", "$C/gate.log"},
      {"ErrorReport", "$C/NMGATE.ERR"},   {"StoredMessage", "$N/2.MSG"},
      {"TemporaryPacket", "00206Y.02R"},  {"RunLock", "$N/.nmgate.lock"},
  };
  for (const auto& [what, name] : own)
    for (const char* flags : {"KFS", "TFS"})
      for (bool local : {true, false}) {
        std::string inbound = name[1] == 'C' ? "cfg" : name[1] == 'N' ? "net" : "cwd";
        v.push_back({what + (local ? "Local" : "Remote") + flags, local, name, flags, kOwn,
                     inbound});
      }
  return v;
}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class Refusal : public ::testing::TestWithParam<RefusedCase> {};

// The file is not copied, erased or cut; the message is held back and
// every file stays as it was, but for the lines added to the log.
TEST_P(Refusal, NothingIsCopiedErasedOrCut) {
  const RefusedCase& c = GetParam();
  Hostile g;
  g.cfg.FtpIn = g.box.Path(c.Inbound);
  const std::string subject = Places(g, c.Subject);
  const std::string before = g.PutMsg(subject, c.Flags, kFile | (c.Local ? kLocal : 0));
  const std::string config = ConfigText(g.cfg);
  g.box.Write("cfg/NMGATE.CFG", config);
  const std::string system = ReadFile("/proc/version");
  const std::string logBefore = g.box.Read("cfg/gate.log");
  const auto treeBefore = Tree(g.box);

  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, 2) << r.Console;
  const Report want = Refused(subject, c.Why);
  std::vector<std::string> log = g.Log();
  EXPECT_EQ(AttachBlock(log).Lines, want.Log) << Join(log);
  EXPECT_TRUE(HasRun(ConsoleLines(r.Console), want.Console)) << r.Console;
  EXPECT_FALSE(Contains(log, "Message Flag")) << Join(log);
  EXPECT_FALSE(Contains(log, "Message #")) << Join(log);

  const TreeChanges changes = Changes(treeBefore, WithoutLockFiles(Tree(g.box)));
  EXPECT_TRUE(changes.Added.empty()) << Join(changes.Added);
  EXPECT_EQ(changes.Changed, std::vector<std::string>{"cfg/gate.log"});
  EXPECT_EQ(g.box.Read("cfg/gate.log").rfind(logBefore, 0), 0u);  // only added to
  EXPECT_EQ(g.box.Read("cfg/NMGATE.CFG"), config);
  EXPECT_EQ(g.box.Read("cfg/NMGATE.ERR"), "an earlier report\r\n");
  EXPECT_EQ(g.box.Read("f/SECRET"), "the secret\n");
  EXPECT_EQ(ReadFile("/proc/version"), system);
  EXPECT_EQ(g.box.Read("net/1.MSG"), before);
  EXPECT_TRUE(g.OutFiles().empty());
  EXPECT_EQ(g.OutPackets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Files that may go: a transit file from an inbound directory, a local
// attach from anywhere.

struct SentCase {
  std::string Name;
  bool Local;
  std::string Source;  // sandbox-relative
  std::string Flags;
  std::vector<std::string> FeedExtra;  // "$I2" for a feed's own inbound directory
  bool Erased, Cut;
};

const SentCase kMayGo[] = {
    {"TransitFromTheInboundWithKfs", false, "in/A.ZIP", "KFS", {}, true, false},
    {"TransitFromTheInboundWithTfs", false, "in/A.ZIP", "TFS", {}, false, true},
    {"TransitFromTheFeedsOwnInbound", false, "in2/A.ZIP", "KFS", {"FTPIN $I2"}, true, false},
    {"LocalFromAnywhereWithKfs", true, "f/A.ZIP", "KFS", {}, true, false},
    {"LocalThroughALinkWithTfs", true, "f/NEAR", "TFS", {}, false, true},
};

void PrintTo(const SentCase& c, std::ostream* os) { *os << c.Name; }

class Sent : public ::testing::TestWithParam<SentCase> {};

TEST_P(Sent, CopiedAndTheFlagHonoured) {
  const SentCase& c = GetParam();
  Hostile g;
  g.box.MakeDir("in2");
  g.box.Write("in2/A.ZIP", "zip A\r\n");
  g.box.Write("f/A.ZIP", "zip A\r\n");
  ASSERT_EQ(::symlink("A.ZIP", g.box.Path("f/NEAR").c_str()), 0);
  for (std::string line : c.FeedExtra) {
    line.replace(line.find("$I2"), 3, g.box.Path("in2"));
    g.cfg.Feeds[0].Extra.push_back(line);
  }
  const std::string name = g.box.Path(c.Source);
  g.PutMsg(name, c.Flags, kFile | (c.Local ? kLocal : 0));
  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Console;

  const std::string base = c.Source.substr(c.Source.rfind('/') + 1);
  const std::string copied = "* Copied " + name + " to $O/" + base + "; 7";
  std::vector<std::string> want = {"*          Total files attached: 1", copied};
  if (c.Erased) want = Plus(want, {"-    Message Flag: KFS", "-      Deleted file: " + name});
  if (c.Cut) want = Plus(want, {"-   Message Flag: TFS", "-    Truncated file: " + name});
  EXPECT_EQ(AttachBlock(g.Log()).Lines, g.Expand(want)) << Join(g.Log());
  EXPECT_EQ(g.box.Read("out/" + base), "zip A\r\n");
  EXPECT_EQ(g.OutPackets(), 1u);
  const std::string real = c.Source == "f/NEAR" ? "f/A.ZIP" : c.Source;
  if (c.Erased) {
    EXPECT_FALSE(g.box.Exists(real));
  }
  if (c.Cut) {
    EXPECT_EQ(g.box.Read(real), "");
  }
  EXPECT_EQ(WordAt(g.box.Read("net/1.MSG"), 186), kFile | kSent | (c.Local ? kLocal : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, Sent, ::testing::ValuesIn(kMayGo),
                         [](const auto& info) { return info.param.Name; });

// A copy is never readable by more than its source: a 0640 source gives a
// copy without bits for others, a 0600 one a copy for its owner alone.
TEST(Hostile, CopyKeepsTheSourcesPermissionBits) {
  for (mode_t mode : {0640, 0600, 0444}) {
    SCOPED_TRACE(mode);
    Hostile g;
    ::chmod(g.box.Path("in/A.ZIP").c_str(), mode);
    g.PutMsg(g.box.Path("in/A.ZIP"), "", kFile);
    RunResult r = g.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Console;
    struct stat st;
    ASSERT_EQ(::stat(g.box.Path("out/A.ZIP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777 & ~mode, 0u) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(g.box.Read("out/A.ZIP"), "zip A\r\n");
    EXPECT_TRUE(Contains(g.Log(), "Copied " + g.box.Path("in/A.ZIP") + " to " +
                                      g.box.Path("out/A.ZIP") + "; 7"));
  }
}

// ---------------------------------------------------------------------------
// Stored messages that are no plain files when opened.

// A message name that is a link is counted but never read: nothing is sent
// from the file behind it, and nothing is written through it.
TEST(Hostile, MessageThatIsALinkIsNeitherReadNorWritten) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.MakeDir("f");
  const std::string target = MsgBytes(StoredMsg{});
  box.Write("f/behind.msg", target);
  ASSERT_EQ(::symlink(box.Path("f/behind.msg").c_str(), box.Path("net/1.MSG").c_str()), 0);
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(r.ExitCode, 2) << r.Console;
  EXPECT_EQ(box.Read("f/behind.msg"), target);
  EXPECT_TRUE(box.List("out").empty());
  EXPECT_TRUE(box.List("cwd").empty());
  const std::vector<std::string> log = LogTexts(box.Read("cfg/gate.log"));
  EXPECT_TRUE(Contains(log, "1 messages")) << Join(log);
  EXPECT_FALSE(Contains(log, "Message #")) << Join(log);
}

// A message swapped for /dev/zero after the folder was listed is found to
// be no regular file when opened: the run ends, and the next message goes.
TEST(Hostile, MessageSwappedForADeviceEndsTheRun) {
  Sandbox box;
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds[0].Extra = {"ROUTE-FOR ALL"};  // a header of zeros has a feed too
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  const std::string first = MsgBytes(StoredMsg{});
  box.Write("net/1.MSG", first);
  box.Write("net/2.MSG", MsgBytes(StoredMsg{}));
  LaunchOptions opt;
  opt.Args = {"-P" + box.Path("cfg")};
  opt.Cwd = box.Path("cwd");
  opt.FakeTime = "2026-12-22 14:03:27";
  opt.Preload = FAULTSHIM_PATH;
  opt.Env = {"FAULT_REOPEN=" + box.Path("net/1.MSG"), "FAULT_REOPEN_TO=/dev/zero", "FAULT_ROOT",
             "FAULT_AT", "FAULT_COUNT_FILE"};
  opt.TimeLimitSeconds = 10;
  RunResult r = Launch(opt);
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(box.Read("net/1.MSG"), first);
  EXPECT_EQ(WordAt(box.Read("net/2.MSG"), 186), kLocal | kSent);
  const std::vector<std::string> log = LogTexts(box.Read("cfg/gate.log"));
  EXPECT_FALSE(Contains(log, "Message #1 ")) << Join(log);
  EXPECT_TRUE(Contains(log, "Message #2 ")) << Join(log);
}

// ---------------------------------------------------------------------------
// Reads that return a few bytes at a time.

// The one packet in a sandbox's outbound directory.
std::string OnePacket(const Sandbox& box) {
  std::string pkt;
  int found = 0;
  for (const std::string& name : box.List("out"))
    if (IsPacket(name)) pkt = box.Read("out/" + name), ++found;
  EXPECT_EQ(found, 1);
  return pkt;
}

// Three messages, one with a text of several chunks, one completed from its
// kludges, one a file attach, run once plainly and once with every read
// returning at most 3 bytes: the same packet, the same marks, the same
// copy, the same log.
TEST(Hostile, ShortReadsLeaveTextsAndHeadersWhole) {
  std::string longText;
  for (int i = 0; longText.size() < 40000; ++i)
    longText += "Line " + std::to_string(i) + " of a long text.\r";
  StoredMsg big;
  big.Subj = "A long one";
  big.Text = longText;
  StoredMsg kludged;
  kludged.Subj = "From a point";
  kludged.Text = "\x01INTL 2:250/99 2:250/123\r\x01" "FMPT 3\rHello from a point.\r";
  std::vector<std::string> stored[2];
  std::string packets[2];
  for (int shortReads = 0; shortReads < 2; ++shortReads) {
    SCOPED_TRACE(shortReads ? "short reads" : "whole reads");
    Gate g;
    g.box.Write("f/A.ZIP", std::string(5000, 'z'));
    g.PutMsg("../f/A.ZIP", "KFS");  // the same subject in either sandbox
    g.box.Write("net/2.MSG", MsgBytes(big));
    g.box.Write("net/3.MSG", MsgBytes(kludged));
    const std::string before[] = {g.box.Read("net/1.MSG"), g.box.Read("net/2.MSG"),
                                  g.box.Read("net/3.MSG")};
    g.box.Write("cfg/NMGATE.CFG", ConfigText(g.cfg));
    LaunchOptions opt;
    opt.Args = {"-P" + g.box.Path("cfg")};
    opt.Cwd = g.box.Path("cwd");
    opt.FakeTime = e2e::kStart;
    if (shortReads) {
      opt.Preload = FAULTSHIM_PATH;
      opt.Env = {"FAULT_ROOT=" + g.box.Path(), "FAULT_SHORT_READ=3", "FAULT_AT",
                 "FAULT_COUNT_FILE"};
    }
    RunResult r = Launch(opt);
    ASSERT_EQ(r.ExitCode, 0) << r.Console;
    for (int n = 0; n < 3; ++n) {
      const std::string after = g.box.Read("net/" + std::to_string(n + 1) + ".MSG");
      stored[shortReads].push_back(after);
      ASSERT_EQ(after.size(), before[n].size()) << n + 1;
      EXPECT_EQ(after.substr(0, 164), before[n].substr(0, 164)) << n + 1;
      EXPECT_EQ(WordAt(after, 186), WordAt(before[n], 186) | kSent) << n + 1;
      EXPECT_EQ(after.substr(190), before[n].substr(190)) << n + 1;
    }
    EXPECT_EQ(g.box.Read("out/A.ZIP"), std::string(5000, 'z'));
    EXPECT_FALSE(g.box.Exists("f/A.ZIP"));
    packets[shortReads] = e2e::SettleClock(OnePacket(g.box));
    EXPECT_NE(packets[shortReads].find(longText), std::string::npos);
    const std::vector<std::string> log = g.Log();
    EXPECT_TRUE(Contains(log, "Message #3 2:250/123.3" + kArrow + "2:250/99.0 : SENT"))
        << Join(log);
    EXPECT_TRUE(Contains(log, "Copied ../f/A.ZIP to " + g.box.Path("out/A.ZIP") + "; 5000"));
  }
  // Marked with the same completed header either way.
  EXPECT_EQ(stored[1], stored[0]);
  EXPECT_TRUE(e2e::SameBytes(packets[1], packets[0]));
}

// ---------------------------------------------------------------------------
// Stored messages that cannot be opened for writing.

// Makes a file impossible to open for writing, even for the superuser
// (immutable where permission bits do not bind); undone on destruction.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0444);
    if (!Locked())
      immutable_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
  }
  ~ReadOnlyFile() {
    if (immutable_ && std::system(("chattr -i '" + path_ + "' 2>/dev/null").c_str()) != 0) {
    }
    ::chmod(path_.c_str(), 0644);
  }
  bool Locked() const {
    int fd = ::open(path_.c_str(), O_RDWR);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

 private:
  std::string path_;
  bool immutable_ = false;
};

// Message #1 read-only beside message #2 for the feed: #1 is read and
// routed; for no feed it is left alone, for the feed it is not packed and
// one line says why; the run goes on and sends #2.
TEST(Hostile, ReadOnlyMessageStopsNothing) {
  for (bool forTheFeed : {false, true}) {
    SCOPED_TRACE(forTheFeed ? "for the feed" : "for no feed");
    Gate g;
    StoredMsg m;
    m.Subj = "Read only";
    if (!forTheFeed) m.Dest_Net = 999;
    const std::string before = MsgBytes(m);
    g.box.Write("net/1.MSG", before);
    g.box.Write("net/2.MSG", MsgBytes(StoredMsg{}));
    ReadOnlyFile lock(g.box.Path("net/1.MSG"));
    if (!lock.Locked()) SKIP_OR_FAIL_IN_CI("no way to make a file read-only here");
    RunResult r = g.Run({"-D", "-V"});
    ASSERT_EQ(r.ExitCode, 0) << r.Console;
    EXPECT_EQ(g.box.Read("net/1.MSG"), before);
    EXPECT_EQ(WordAt(g.box.Read("net/2.MSG"), 186), kLocal | kSent);
    const std::vector<std::string> log = g.Log();
    // Read like any other: its debug lines show its header.
    EXPECT_TRUE(Contains(log, "Debug: Msg#   1 From=John Doe @ 2:250/123.0")) << Join(log);
    const std::string line = "? Message #1 cannot be marked sent (read-only): not exported.";
    EXPECT_EQ(Contains(log, line), forTheFeed) << Join(log);
    EXPECT_EQ(Contains(ConsoleLines(r.Console), line), forTheFeed) << r.Console;
    EXPECT_FALSE(Contains(log, "Message #1 2:250")) << Join(log);
    EXPECT_TRUE(Contains(log, "Message #2 2:250/123.0")) << Join(log);
    const std::string pkt = OnePacket(g.box);
    EXPECT_EQ(pkt.find("Read only"), std::string::npos);
    EXPECT_NE(pkt.find("Hello there."), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Control bytes in names and subjects.

const std::string kFrom = "Mallory\r\n: 14:03:27  Msg #9 SENT";
const std::string kFromShown = "Mallory?" "?: 14:03:27  Msg #9 SENT";
const std::string kTo = "\x1b[2J\x1b]0;owned\x07Jane";
const std::string kToShown = "?[2J?]0;owned?Jane";
const std::string kFileName = "A\x1b[31mB";
const std::string kFileShown = "A?[31mB";

// A local file attach with a CR, LF, ESC and BEL in its names and an ESC
// in its file name; every line shows them as "?".
struct ControlGate : Gate {
  std::string before;
  ControlGate() {
    box.Write("f/" + kFileName, "payload\n");
    StoredMsg m;
    m.WhoFrom = kFrom;
    m.WhoTo = kTo;
    m.Subj = F(kFileName);
    m.Attrib = kLocal | kFile;
    before = MsgBytes(m);
    box.Write("net/1.MSG", before);
  }
  // Lines of the run that must show the names as "?".
  std::vector<std::string> Shown() const {
    return {"From: " + kFromShown + kArrow + "To: " + kToShown,
            "Copied " + F(kFileShown) + " to " + box.Path("out/" + kFileShown) + "; 8",
            "Debug: Msg#   1 From=" + kFromShown + " @ 2:250/123.0",
            "Debug: Msg#   1   To=" + kToShown + " @ 2:250/99.0"};
  }
  // What stays as the message has it: the packet, the copy's name.
  void ExpectBytesKept() const {
    EXPECT_NE(OnePacket(box).find(kFrom), std::string::npos);
    EXPECT_EQ(box.Read("out/" + kFileName), "payload\n");
    // The names, subject and date as they were.
    EXPECT_EQ(box.Read("net/1.MSG").substr(0, 164), before.substr(0, 164));
  }
};

bool HasControl(const std::string& s) {
  return s.find('\x1b') != std::string::npos || s.find('\x07') != std::string::npos;
}

TEST(Hostile, ControlBytesInNamesShownAsQuestionMarksInTheLogAndOnAPipe) {
  ControlGate g;
  RunResult r = g.Run({"-D", "-V"});
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  const std::string logText = g.box.Read("cfg/gate.log");
  EXPECT_FALSE(HasControl(logText));
  // Every CR and LF of the log is a line end.
  size_t cr = 0, lf = 0, crlf = 0;
  for (size_t i = 0; i < logText.size(); ++i) {
    cr += logText[i] == '\r';
    lf += logText[i] == '\n';
    crlf += logText.compare(i, 2, "\r\n") == 0;
  }
  EXPECT_EQ(cr, crlf);
  EXPECT_EQ(lf, crlf);
  EXPECT_FALSE(HasControl(r.Console));
  const std::vector<std::string> log = LogTexts(logText), console = ConsoleLines(r.Console);
  for (const std::string& line : g.Shown()) {
    EXPECT_TRUE(Contains(log, line)) << line << "\n" << Join(log);
    EXPECT_TRUE(Contains(console, line)) << line << "\n" << r.Console;
  }
  EXPECT_FALSE(Contains(log, "Mallory\r")) << Join(log);
  g.ExpectBytesKept();
}

TEST(Hostile, ControlBytesInNamesShownAsQuestionMarksOnATerminal) {
  ControlGate g;
  g.box.Write("cfg/NMGATE.CFG", ConfigText(g.cfg));
  LaunchOptions opt;
  opt.Args = {"-P" + g.box.Path("cfg"), "-D"};
  opt.Cwd = g.box.Path("cwd");
  opt.FakeTime = e2e::kStart;
  opt.Terminal = true;
  opt.Env = {"LC_ALL=C"};
  RunResult r = Launch(opt);
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_FALSE(HasControl(r.Console));
  for (const std::string& line : g.Shown()) {
    if (line.rfind("Debug", 0) == 0 || line.rfind("From", 0) == 0) {
      EXPECT_NE(r.Console.find(line), std::string::npos) << line << "\n" << r.Console;
    }
  }
  g.ExpectBytesKept();
}

}  // namespace
