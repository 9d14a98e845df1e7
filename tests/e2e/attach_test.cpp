// Whole runs with file-attach messages: the files named in the subject are
// copied into the feed's outbound directory, the kill-file-sent and
// truncate-file-sent flags act on the sources, and a file that cannot be
// copied holds the message back for a later run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "attach_run.h"
#include "harness.h"

namespace {

using namespace attachrun;


// ---------------------------------------------------------------------------
// Copies that succeed: the files, the flag actions and the disposition.

struct SentCase {
  const char* Name;
  std::vector<std::string> Files;  // names in f/, attached in this order
  std::string Flags;               // ^aFLAGS text, "" for none
  std::vector<std::string> FeedExtra;
  bool TestMode;
  bool Kill;
  std::vector<std::string> Log;      // the report, as marked log lines
  std::vector<std::string> Console;  // the same report on the console
  std::vector<int> SizeAfter;        // per file: the source's size, -1 erased
};

const std::map<std::string, std::string> kSources = {
    {"A.ZIP", "zip A\r\n"}, {"B.ARC", "arc B, longer\n"}};

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The report's pieces, as the log marks them and as the console shows them
// (the texts differ in their blanks).
const Lines kOneLog = {"*          Total files attached: 1", "* Copied $F/A.ZIP to $O/A.ZIP; 7"};
const Lines kOneCon = {"*         Total files attached: 1", "* Copied $F/A.ZIP to $O/A.ZIP; 7"};
const Lines kKfsLog = {"-    Message Flag: KFS", "-      Deleted file: $F/A.ZIP"};
const Lines kKfsCon = {"-   Message Flag: KFS", "-      Deleted file: $F/A.ZIP"};
const Lines kTfs = {"-   Message Flag: TFS", "-    Truncated file: $F/A.ZIP"};

const SentCase kSentCases[] = {
    {"OneFile", {"A.ZIP"}, "", {}, false, false, kOneLog, kOneCon, {7}},
    {"TwoFiles", {"A.ZIP", "B.ARC"}, "", {}, false, false,
     {"*          Total files attached: 2", "* Copied $F/A.ZIP to $O/A.ZIP; 7",
      "* Copied $F/B.ARC to $O/B.ARC; 14"},
     {"*         Total files attached: 2", "* Copied $F/A.ZIP to $O/A.ZIP; 7",
      "* Copied $F/B.ARC to $O/B.ARC; 14"},
     {7, 14}},
    {"KilledAfterCopy", {"A.ZIP"}, "", {}, false, true, kOneLog, kOneCon, {7}},
    {"KfsErases", {"A.ZIP"}, "KFS", {}, false, false, kOneLog + kKfsLog, kOneCon + kKfsCon, {-1}},
    {"KfsAndKillErasesBoth", {"A.ZIP"}, "KFS", {}, false, true, kOneLog + kKfsLog,
     kOneCon + kKfsCon, {-1}},
    {"NoKfsKeepsTheSource", {"A.ZIP"}, "KFS", {"NoKFS"}, false, false, kOneLog + kKfsLog,
     kOneCon + kKfsCon, {7}},
    {"TestModeKfsKeepsTheSource", {"A.ZIP"}, "KFS", {}, true, false, kOneLog + kKfsLog,
     kOneCon + kKfsCon, {7}},
    {"TestModeKillKeepsTheMessage", {"A.ZIP"}, "KFS", {}, true, true, kOneLog + kKfsLog,
     kOneCon + kKfsCon, {7}},
    {"TfsTruncates", {"A.ZIP"}, "TFS", {}, false, false, kOneLog + kTfs, kOneCon + kTfs, {0}},
    {"NoTfsKeepsTheLength", {"A.ZIP"}, "TFS", {"NoTFS"}, false, false, kOneLog + kTfs,
     kOneCon + kTfs, {7}},
    {"TestModeTfsKeepsTheLength", {"A.ZIP"}, "TFS", {}, true, false, kOneLog + kTfs,
     kOneCon + kTfs, {7}},
    // Both flags: one warning at the first file, then only truncation.
    {"KfsAndTfsTruncateBoth", {"A.ZIP", "B.ARC"}, "KFS TFS", {}, false, false,
     {"*          Total files attached: 2", "* Copied $F/A.ZIP to $O/A.ZIP; 7",
      "? Warning: I'm confused! ^aFLAGS: KFS & TFS", "           Truncating file to be safe.",
      "-   Message Flag: TFS", "-    Truncated file: $F/A.ZIP",
      "* Copied $F/B.ARC to $O/B.ARC; 14", "-   Message Flag: TFS",
      "-    Truncated file: $F/B.ARC"},
     {"*         Total files attached: 2", "* Copied $F/A.ZIP to $O/A.ZIP; 7",
      "?   Warning: I'm confused! ^aFLAGS: KFS & TFS", "             Truncating file to be safe.",
      "-   Message Flag: TFS", "-    Truncated file: $F/A.ZIP",
      "* Copied $F/B.ARC to $O/B.ARC; 14", "-   Message Flag: TFS",
      "-    Truncated file: $F/B.ARC"},
     {0, 0}},
};

void PrintTo(const SentCase& c, std::ostream* os) { *os << c.Name; }

class AttachSent : public ::testing::TestWithParam<SentCase> {};

TEST_P(AttachSent, FilesAreCopiedThenTheMessageIsDisposedOf) {
  const SentCase& c = GetParam();
  Gate g;
  std::string subject;
  for (const std::string& name : c.Files) {
    g.box.Write("f/" + name, kSources.at(name));
    subject += (subject.empty() ? "" : " ") + g.F(name);
  }
  g.cfg.Feeds[0].Extra = c.FeedExtra;
  const std::string before =
      g.PutMsg(subject, c.Flags, kLocal | kFile | (c.Kill ? kKill : 0));
  RunResult r = g.Run(c.TestMode ? std::vector<std::string>{"-T"} : std::vector<std::string>{});
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(r.Errors, "");  // no bell when standard error is no terminal

  Block b = AttachBlock(g.Log());
  EXPECT_EQ(b.Lines, g.Expand(c.Log)) << Join(g.Log());
  EXPECT_EQ(b.Next, (c.Kill ? kKillLog : kSentLog)[0]);
  EXPECT_TRUE(HasRun(g.Log(), c.Kill ? kKillLog : kSentLog)) << Join(g.Log());
  std::vector<std::string> console = g.Expand(c.Console);
  if (c.TestMode) console.push_back("Test Mode Active!");
  console = Plus(console, c.Kill ? kKillConsole : kSentConsole);
  EXPECT_TRUE(HasRun(ConsoleLines(r.Console), console)) << r.Console;

  // The copies hold the sources' bytes as they were before the flags acted.
  EXPECT_EQ(g.OutFiles(), c.Files);
  EXPECT_EQ(g.OutPackets(), 1u);
  for (size_t i = 0; i < c.Files.size(); ++i) {
    EXPECT_EQ(g.box.Read("out/" + c.Files[i]), kSources.at(c.Files[i])) << c.Files[i];
    const std::string src = "f/" + c.Files[i];
    if (c.SizeAfter[i] < 0) {
      EXPECT_FALSE(g.box.Exists(src));
    } else {
      ASSERT_TRUE(g.box.Exists(src));
      EXPECT_EQ(g.box.Read(src), kSources.at(c.Files[i]).substr(0, c.SizeAfter[i]));
    }
  }

  if (c.TestMode) {
    EXPECT_EQ(g.box.Read("net/1.MSG"), before);
  } else if (c.Kill) {
    EXPECT_FALSE(g.box.Exists("net/1.MSG"));
  } else {
    std::string after = g.box.Read("net/1.MSG");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(WordAt(after, 186), kLocal | kFile | kSent);
    EXPECT_EQ(after.substr(190), before.substr(190));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AttachSent, ::testing::ValuesIn(kSentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Subject texts: which names count, what the targets are called, and that
// nothing is ever written outside the outbound directory.

struct SubjectCase {
  const char* Name;
  std::string Subject;  // "$F" is f/, "$O" the outbound directory
  std::string Flags;
  std::vector<std::string> Log;  // the report, as marked log lines
  // Expected copies: target name in the outbound directory -> source
  // (sandbox-relative).
  std::map<std::string, std::string> Copies;
  bool HeldBack;
};

// The outbound directory and the current directory of these runs.
const char* const kOut = "o/a/out";
const char* const kCwd = "w/cwd";
// A name that fills the whole 72-byte subject, and one byte shorter.
const std::string kLong = std::string(60, 'N') + "123456789.AB";
const std::string kLongCut = kLong.substr(0, 71);

// The sources every subject case finds.
void PutSources(Gate& g) {
  const std::string w = kCwd;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"f/A.ZIP", "zip A\r\n"},
      {"f/B.ARC", "arc B, longer\n"},
      {"f/README", "readme\n"},
      {"f/README.", "readme dot\n"},
      {"f/RO.TXT", "read only\n"},
      {"f/OLD.ZIP", "new contents\n"},
      {"o/a/out/OLD.ZIP", "old\n"},
      {"w/x", "up one\n"},
      {w + "/..\\..\\EVIL.TXT", "dos\n"},
      {w + "/" + kLong, "long\n"},
      {w + "/" + kLongCut, "decoy\n"},
  };
  for (const auto& [rel, bytes] : files) g.box.Write(rel, bytes);
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
    g.box.Write(w + "/" + c, std::string(1, c) + "\n");
  ::chmod(g.box.Path("f/RO.TXT").c_str(), 0444);
  ASSERT_EQ(::mkfifo(g.box.Path(w + "/PIPE").c_str(), 0666), 0);
  g.box.MakeDir(w + "/dir");
}

std::vector<SubjectCase> SubjectCases() {
  std::vector<SubjectCase> v = {
      {"LeftoverAfterTheNulIsNoName", std::string("$F/A.ZIP\0 $F/B.ARC", 19), "",
       {"*          Total files attached: 1", "* Copied $F/A.ZIP to $O/A.ZIP; 7"},
       {{"A.ZIP", "f/A.ZIP"}}, false},
      {"BlankBeforeTheNul", "$F/A.ZIP ", "",
       {"*          Total files attached: 1", "* Copied $F/A.ZIP to $O/A.ZIP; 7"},
       {{"A.ZIP", "f/A.ZIP"}}, false},
      {"SubjectWithoutNulIsReadWhole", kLong, "",
       {"*          Total files attached: 1", "* Copied " + kLong + " to $O/" + kLong + "; 5"},
       {{kLong, std::string(kCwd) + "/" + kLong}}, false},
      {"NoExtension", "$F/README", "",
       {"*          Total files attached: 1", "* Copied $F/README to $O/README; 7"},
       {{"README", "f/README"}}, false},
      {"FinalDotIsDropped", "$F/README.", "",
       {"*          Total files attached: 1", "* Copied $F/README. to $O/README; 11"},
       {{"README", "f/README."}}, false},
      {"ParentDirectoryName", "../x", "",
       {"*          Total files attached: 1", "* Copied ../x to $O/x; 7"},
       {{"x", "w/x"}}, false},
      {"BackslashesSeparateToo", "..\\..\\EVIL.TXT", "",
       {"*          Total files attached: 1", "* Copied ..\\..\\EVIL.TXT to $O/EVIL.TXT; 4"},
       {{"EVIL.TXT", std::string(kCwd) + "/..\\..\\EVIL.TXT"}}, false},
      {"ReadOnlySourceIsCopied", "$F/RO.TXT", "",
       {"*          Total files attached: 1", "* Copied $F/RO.TXT to $O/RO.TXT; 10"},
       {{"RO.TXT", "f/RO.TXT"}}, false},
      {"NamesWithoutBaseName", ". .. dir/ ../ dir/.. $F/.", "",
       {"*          Total files attached: 6", "? Problem copying .", "? Problem copying ..",
        "? Problem copying dir/", "? Problem copying ../", "? Problem copying dir/..",
        "? Problem copying $F/."},
       {}, true},
      {"NoRegularFile", "dir PIPE /dev/zero $F", "",
       {"*          Total files attached: 4", "? Problem copying dir", "? Problem copying PIPE",
        "? Problem copying /dev/zero", "? Problem copying $F"},
       {}, true},
      {"MissingSource", "$F/NONE.ZIP", "KFS",
       {"*          Total files attached: 1", "? Problem copying $F/NONE.ZIP"}, {}, true},
      {"FirstFailsSecondCopied", "$F/NONE.ZIP $F/A.ZIP", "",
       {"*          Total files attached: 2", "? Problem copying $F/NONE.ZIP",
        "* Copied $F/A.ZIP to $O/A.ZIP; 7"},
       {{"A.ZIP", "f/A.ZIP"}}, true},
      // No KFS or TFS for a file that was not copied.
      {"TargetExists", "$F/OLD.ZIP", "KFS TFS",
       {"*          Total files attached: 1", "? Problem copying $F/OLD.ZIP",
        "  $O/OLD.ZIP already exists! Not Copied!", "  Will try to send message #1 later."},
       {}, true},
  };
  SubjectCase many{"ManyFiles", "", "", {}, {}, false};
  many.Log.push_back("*          Total files attached: 36");
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) {
    std::string n(1, c);
    many.Subject += (many.Subject.empty() ? "" : " ") + n;
    many.Log.push_back("* Copied " + n + " to $O/" + n + "; 2");
    many.Copies[n] = std::string(kCwd) + "/" + n;
  }
  v.push_back(many);
  return v;
}

void PrintTo(const SubjectCase& c, std::ostream* os) { *os << c.Name; }

class AttachSubject : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(AttachSubject, NamesLandFlatInTheOutboundDirectory) {
  const SubjectCase& c = GetParam();
  Gate g;
  g.Nest(kOut, kCwd);
  PutSources(g);
  const std::string before = g.PutMsg(c.Subject, c.Flags);
  const std::map<std::string, std::string> treeBefore = Tree(g.box);
  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, c.HeldBack ? 2 : 0) << r.Console;

  std::vector<std::string> log = g.Log();
  Block b = AttachBlock(log);
  EXPECT_EQ(b.Lines, g.Expand(c.Log)) << Join(log);
  // On the console these reports read as in the log, but for the total
  // line, which has one blank less there.
  std::vector<std::string> console = g.Expand(c.Log);
  console[0].erase(1, 1);
  EXPECT_TRUE(HasRun(ConsoleLines(r.Console), console)) << r.Console;

  // Nothing changed but the log, the copies in the outbound directory and
  // the packet: placed there, or left in the current directory for a
  // held-back message.
  std::map<std::string, std::string> treeAfter = Tree(g.box);
  // The run's lock files in the folders it locked hold nothing.
  for (auto it = treeAfter.begin(); it != treeAfter.end();)
    it = it->first.size() >= 13 && it->first.compare(it->first.size() - 13, 13, "/.nmgate.lock") == 0
             ? treeAfter.erase(it)
             : std::next(it);
  std::vector<std::string> added, changed;
  for (const auto& [rel, kind] : treeAfter) {
    auto old = treeBefore.find(rel);
    if (old == treeBefore.end())
      added.push_back(rel);
    else if (old->second != kind)
      changed.push_back(rel);
  }
  for (const auto& [rel, kind] : treeBefore)
    if (!treeAfter.count(rel)) changed.push_back(rel + " (gone)");
  EXPECT_TRUE(changed.empty()) << Join(changed);
  std::vector<std::string> expected = {"cfg/NMGATE.CFG", "cfg/gate.log"};
  for (const auto& [target, src] : c.Copies) {
    expected.push_back(std::string(kOut) + "/" + target);
    EXPECT_EQ(g.box.Read(std::string(kOut) + "/" + target), g.box.Read(src)) << target;
  }
  std::vector<std::string> rest;
  for (const std::string& rel : added)
    if (std::find(expected.begin(), expected.end(), rel) == expected.end()) rest.push_back(rel);
  if (c.HeldBack) {
    // A held-back message is taken out of the packet again, and a packet
    // left without messages is not kept: nothing stops the next run.
    EXPECT_TRUE(rest.empty()) << Join(added);
  } else {
    ASSERT_EQ(rest.size(), 1u) << Join(added);
    EXPECT_EQ(rest[0].rfind(std::string(kOut) + "/", 0), 0u) << rest[0];
    EXPECT_EQ(added.size(), expected.size() + 1) << Join(added);
    // More than the 58-byte packet header: the message is in it.
    EXPECT_GT(g.box.Read(rest[0]).size(), 58u);
  }

  if (c.HeldBack) {
    EXPECT_EQ(g.box.Read("net/1.MSG"), before);
    EXPECT_FALSE(Contains(log, "Message #"));
    EXPECT_FALSE(Contains(log, "Processing temporary packets"));
  } else {
    EXPECT_EQ(b.Next, kSentLog[0]);
    EXPECT_EQ(WordAt(g.box.Read("net/1.MSG"), 186), kLocal | kFile | kSent);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AttachSubject, ::testing::ValuesIn(SubjectCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

// A copied file stays in the outbound directory: the next run finds it and
// keeps holding the message back.
TEST(Attach, HeldBackMessageFindsItsCopiesOnTheNextRun) {
  Gate g;
  g.box.Write("f/A.ZIP", "zip A\r\n");
  const std::string before = g.PutMsg("$F/A.ZIP $F/B.ARC");
  RunResult r1 = g.Run();
  ASSERT_EQ(r1.ExitCode, 2) << r1.Console;
  EXPECT_EQ(AttachBlock(g.Log(), 0).Lines,
            g.Expand(std::vector<std::string>{"*          Total files attached: 2",
                                              "* Copied $F/A.ZIP to $O/A.ZIP; 7",
                                              "? Problem copying $F/B.ARC"}));
  // The message left the packet again, and the empty packet is gone, so
  // the next run is not stopped by a leftover.
  EXPECT_TRUE(g.box.List("cwd").empty());

  // The second source is there now.
  g.box.Write("f/B.ARC", "arc B, longer\n");
  RunResult r2 = g.Run();
  ASSERT_EQ(r2.ExitCode, 2) << r2.Console;
  EXPECT_EQ(AttachBlock(g.Log(), 1).Lines,
            g.Expand(std::vector<std::string>{
                "*          Total files attached: 2", "? Problem copying $F/A.ZIP",
                "  $O/A.ZIP already exists! Not Copied!", "  Will try to send message #1 later.",
                "* Copied $F/B.ARC to $O/B.ARC; 14"}))
      << Join(g.Log());
  EXPECT_TRUE(HasRun(ConsoleLines(r2.Console),
                     g.Expand(std::vector<std::string>{
                         "*         Total files attached: 2", "? Problem copying $F/A.ZIP",
                         "  $O/A.ZIP already exists! Not Copied!",
                         "  Will try to send message #1 later.",
                         "* Copied $F/B.ARC to $O/B.ARC; 14"})))
      << r2.Console;
  EXPECT_EQ(g.box.Read("net/1.MSG"), before);
  EXPECT_EQ(g.OutFiles(), (std::vector<std::string>{"A.ZIP", "B.ARC"}));
  EXPECT_EQ(g.OutPackets(), 0u);
}

// A held-back message does not keep other messages from being sent.
TEST(Attach, HeldBackMessageBesideASentOne) {
  Gate g;
  const std::string before = g.PutMsg("$F/NONE.ZIP");
  g.box.Write("net/2.MSG", MsgBytes(StoredMsg{}));
  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(g.box.Read("net/1.MSG"), before);
  EXPECT_EQ(WordAt(g.box.Read("net/2.MSG"), 186), kLocal | kSent);
  EXPECT_EQ(g.OutPackets(), 1u);
  EXPECT_TRUE(g.OutFiles().empty());
  // The placed packet holds only the sent message: the held-back one goes
  // once, with its files, in a later run.
  std::string packet;
  for (const std::string& name : g.box.List(g.outRel))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") packet = g.box.Read(g.outRel + "/" + name);
  EXPECT_EQ(packet.find("NONE.ZIP"), std::string::npos);
  EXPECT_NE(packet.find("Hello there."), std::string::npos);
}

// A file attach that a feed would carry by a routing rule is not exported
// at all, while a plain message to the same system goes by the rule.
TEST(Attach, RoutedFileAttachIsNotExported) {
  Gate g;
  g.box.Write("f/A.ZIP", "zip A\r\n");
  g.cfg.Feeds[0].Extra = {"ROUTE-FOR 2:250/ALL"};
  StoredMsg attach;
  attach.Dest_Node = 55;
  attach.Subj = g.F("A.ZIP");
  attach.Attrib = kLocal | kFile;
  StoredMsg plain;
  plain.Dest_Node = 55;
  g.box.Write("net/1.MSG", MsgBytes(attach));
  g.box.Write("net/2.MSG", MsgBytes(plain));
  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(g.box.Read("net/1.MSG"), MsgBytes(attach));
  EXPECT_EQ(WordAt(g.box.Read("net/2.MSG"), 186), kLocal | kSent);
  std::vector<std::string> log = g.Log();
  EXPECT_FALSE(Contains(log, "Total files attached")) << Join(log);
  EXPECT_FALSE(Contains(log, "Message #1 "));
  EXPECT_TRUE(Contains(log, "Message #2 "));
  EXPECT_TRUE(g.OutFiles().empty());
  EXPECT_EQ(g.OutPackets(), 1u);
}

// An ARCmail notice is not packed, but its files are copied and handled.
TEST(Attach, ArcmailNoticeCopiesWithoutPacking) {
  Gate g;
  g.box.Write("f/A.ZIP", "zip A\r\n");
  g.PutMsg("$F/A.ZIP", "KFS", kLocal | kFile, "ArcMail");
  RunResult r = g.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(AttachBlock(g.Log()).Lines,
            g.Expand(std::vector<std::string>{
                "*          Total files attached: 1", "* Copied $F/A.ZIP to $O/A.ZIP; 7",
                "-    Message Flag: KFS", "-      Deleted file: $F/A.ZIP"}));
  EXPECT_TRUE(Contains(g.Log(), "Message #1 2:250/123.0" + kArrow + "2:250/99.0 : SENT "));
  EXPECT_EQ(g.OutFiles(), std::vector<std::string>{"A.ZIP"});
  EXPECT_EQ(g.OutPackets(), 0u);
  EXPECT_TRUE(g.box.List("cwd").empty());
  EXPECT_EQ(g.box.Read("out/A.ZIP"), "zip A\r\n");
  EXPECT_FALSE(g.box.Exists("f/A.ZIP"));
  EXPECT_EQ(WordAt(g.box.Read("net/1.MSG"), 186), kLocal | kFile | kSent);
}

// A file that can be read but neither erased nor cut, even by the
// superuser: without write permission on it and its directory, and made
// immutable where permission bits do not bind.  Undone on destruction.
class Unchangeable {
 public:
  Unchangeable(std::string file, std::string dir) : file_(std::move(file)), dir_(std::move(dir)) {
    ::chmod(file_.c_str(), 0444);
    ::chmod(dir_.c_str(), 0555);
    if (!Locked()) immutable_ = std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0;
  }
  ~Unchangeable() {
    if (immutable_ && std::system(("chattr -i '" + file_ + "' 2>/dev/null").c_str()) != 0) {
    }
    ::chmod(dir_.c_str(), 0755);
    ::chmod(file_.c_str(), 0644);
  }
  // An immutable file can be neither opened for writing nor unlinked.
  bool Locked() const {
    return !Opens(file_, O_WRONLY) && (immutable_ || !Opens(dir_ + "/probe", O_WRONLY | O_CREAT));
  }

 private:
  static bool Opens(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    ::close(fd);
    if (flags & O_CREAT) ::unlink(path.c_str());
    return true;
  }
  std::string file_, dir_;
  bool immutable_ = false;
};

// A source that cannot be erased or cut: the problem is reported and the
// message is still marked sent.
TEST(Attach, SourceThatCannotBeErasedOrTruncated) {
  struct Case {
    const char* Flags;
    std::vector<std::string> Log, Console;
  };
  const Case cases[] = {
      {"KFS",
       {"-    Message Flag: KFS", "?  Problem erasing: $F/A.ZIP"},
       {"-   Message Flag: KFS", "?   Problem erasing: $F/A.ZIP"}},
      {"TFS",
       {"-   Message Flag: TFS", "? Problem truncating: $F/A.ZIP"},
       {"-   Message Flag: TFS", "? Problem truncating: $F/A.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags);
    Gate g;
    g.box.Write("f/A.ZIP", "zip A\r\n");
    g.PutMsg("$F/A.ZIP", c.Flags);
    Unchangeable lock(g.F("A.ZIP"), g.F());
    if (!lock.Locked()) GTEST_SKIP() << "no way to keep a file from being changed here";
    RunResult r = g.Run();
    ASSERT_EQ(r.ExitCode, 0) << r.Console;
    EXPECT_EQ(AttachBlock(g.Log()).Lines,
              g.Expand(Plus({"*          Total files attached: 1",
                             "* Copied $F/A.ZIP to $O/A.ZIP; 7"},
                            c.Log)));
    EXPECT_TRUE(HasRun(ConsoleLines(r.Console), Plus(g.Expand(c.Console), kSentConsole)))
        << r.Console;
    EXPECT_EQ(g.box.Read("f/A.ZIP"), "zip A\r\n");
    EXPECT_EQ(g.box.Read("out/A.ZIP"), "zip A\r\n");
    EXPECT_EQ(WordAt(g.box.Read("net/1.MSG"), 186), kLocal | kFile | kSent);
  }
}

}  // namespace
