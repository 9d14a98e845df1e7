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

#include "harness.h"

namespace {

constexpr uint16_t kLocal = 0x0100, kFile = 0x0010, kSent = 0x0008, kKill = 0x0080;
const std::string kArrow = " \x10 ";
const std::string kTotal = "*          Total files attached: ";

// The sent and killed result lines of message #1 from 2:250/123.0 to the
// feed, as the log (entry mark, blank, text) and the console show them.
const std::vector<std::string> kSentLog = {
    ": Message #1 2:250/123.0" + kArrow + "2:250/99.0 : SENT ",
    "             From: John Doe" + kArrow + "To: Jane Roe"};
const std::vector<std::string> kSentConsole = {
    ": Message #1 2:250/123.0" + kArrow + "2:250/99.0 : SENT ",
    "           From: John Doe" + kArrow + "To: Jane Roe"};
const std::vector<std::string> kKillLog = {
    ": Message #   1 2:250/123.0" + kArrow + "2:250/99.0 : KILLED",
    "             From: John Doe" + kArrow + "To: Jane Roe"};
const std::vector<std::string> kKillConsole = {
    ": Message #   1 2:250/123.0" + kArrow + "2:250/99.0 : KILLED",
    "            From: John Doe" + kArrow + "To: Jane Roe"};

// Each time-stamped log line as its entry mark, one blank and its text.
std::vector<std::string> Marked(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& l : LogLines(log))
    if (l.size() >= 12 && l[1] == ' ' && l[4] == ':' && l[7] == ':' && l[10] == ' ' && l[11] == ' ')
      out.push_back(l.substr(0, 1) + " " + l.substr(12));
  return out;
}

// The lines of the nth file-attach report of a log: from its total line up
// to the message's result line, the next report or the end of the scan.
struct Block {
  std::vector<std::string> Lines;
  std::string Next;  // the line after the report, "" at the end
};

Block AttachBlock(const std::vector<std::string>& lines, int nth = 0) {
  auto isTotal = [](const std::string& l) { return l.rfind(kTotal, 0) == 0; };
  Block b;
  size_t i = 0;
  for (int seen = -1; i < lines.size(); ++i)
    if (isTotal(lines[i]) && ++seen == nth) break;
  if (i == lines.size()) return b;
  b.Lines.push_back(lines[i]);
  for (++i; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (isTotal(l) || l.rfind(": ", 0) == 0 || l.rfind("+ ", 0) == 0) {
      b.Next = l;
      break;
    }
    b.Lines.push_back(l);
  }
  return b;
}

// True when the lines hold the run as consecutive lines.
bool HasRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  if (run.size() > lines.size()) return false;
  for (size_t i = 0; i + run.size() <= lines.size(); ++i) {
    bool all = true;
    for (size_t k = 0; all && k < run.size(); ++k) all = lines[i + k] == run[k];
    if (all) return true;
  }
  return false;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every entry below a directory (not following links), with its kind and,
// for files, its size: what a run may have written, erased or cut.
void Walk(const std::string& root, const std::string& rel,
          std::map<std::string, std::string>& tree) {
  std::string dir = rel.empty() ? root : root + "/" + rel;
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  for (const std::string& n : names) {
    std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (::lstat((root + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      tree[r] = "dir";
      Walk(root, r, tree);
    } else if (S_ISREG(st.st_mode)) {
      tree[r] = "file " + std::to_string(st.st_size);
    } else {
      tree[r] = "other";
    }
  }
}

std::map<std::string, std::string> Tree(const Sandbox& box) {
  std::map<std::string, std::string> tree;
  Walk(box.Path(), "", tree);
  return tree;
}

bool IsPacket(const std::string& name) {
  return name.size() == 12 && name.compare(8, 4, ".PKT") == 0;
}

// One gateway set-up: a sandbox with an f/ directory for the sources,
// the default configuration (feed 2:250/99.0) and message #1.
class Gate {
 public:
  Sandbox box;
  ConfigParts cfg;
  std::string outRel = "out";  // the feed's outbound directory
  std::string cwdRel = "cwd";  // the run's current directory

  Gate() : cfg(DefaultConfig(box)) { box.MakeDir("f"); }

  // Moves the outbound directory and the current directory deeper into
  // the sandbox, so that a name leaving them still lands inside it.
  void Nest(const std::string& out, const std::string& cwd) {
    for (const std::string& rel : {out, cwd}) {
      for (size_t slash = 0; (slash = rel.find('/', slash + 1)) != std::string::npos;)
        box.MakeDir(rel.substr(0, slash));
      box.MakeDir(rel);
    }
    outRel = out;
    cwdRel = cwd;
    cfg.Feeds[0].FtpOut = box.Path(out);
  }

  std::string F(const std::string& name = "") const {
    return box.Path("f") + (name.empty() ? "" : "/" + name);
  }

  // "$F" stands for the sources directory, "$O" for the outbound one.
  std::string Expand(std::string s) const {
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"$F", F()}, {"$O", box.Path(outRel)}})
      for (size_t at; (at = s.find(token)) != std::string::npos;) s.replace(at, 2, value);
    return s;
  }
  std::vector<std::string> Expand(const std::vector<std::string>& v) const {
    std::vector<std::string> out;
    for (const std::string& s : v) out.push_back(Expand(s));
    return out;
  }

  // Writes message #1: a file attach with the subject as given ($F and $O
  // expanded) and, unless flags is empty, a ^aFLAGS line with them.
  std::string PutMsg(const std::string& subject, const std::string& flags = "",
                     uint16_t attrib = kLocal | kFile, const std::string& from = "John Doe") {
    StoredMsg m;
    m.WhoFrom = from;
    m.Subj = Expand(subject);
    EXPECT_LE(m.Subj.size(), 72u) << "the sandbox path is too long for this subject";
    m.Attrib = attrib;
    m.Text = (flags.empty() ? "" : "\x01" "FLAGS " + flags + "\r") + "Files for you.\r";
    std::string bytes = MsgBytes(m);
    box.Write("net/1.MSG", bytes);
    return bytes;
  }

  // Runs the gateway; afterwards the outbound directory must hold no
  // temporary or hidden file.
  RunResult Run(std::vector<std::string> args = {}) {
    box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
    args.insert(args.begin(), "-P" + box.Path("cfg"));
    RunResult r = box.Run(args, cwdRel);
    for (const std::string& name : box.List(outRel)) {
      EXPECT_NE(name[0], '.') << name;
      EXPECT_FALSE(name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".tmp") == 0)
          << name;
    }
    return r;
  }

  std::vector<std::string> Log() const { return Marked(box.Read("cfg/gate.log")); }

  // The outbound directory without its packets, and the number of packets.
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> v;
    for (const std::string& n : box.List(outRel))
      if (!IsPacket(n)) v.push_back(n);
    return v;
  }
  size_t OutPackets() const { return box.List(outRel).size() - OutFiles().size(); }
};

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
