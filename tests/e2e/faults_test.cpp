// Faults and crashes during a run.  A file operation that fails, a disk that
// fills up, or the process killed at any file operation never loses a
// message, never packs a message that was marked sent or killed into more
// than one packet, and never leaves a partial file where an FTP client takes
// files from.
//
// The program is run with a preloaded library (faultshim.c) that counts its
// file operations inside the sandbox (opening, reading, writing, syncing,
// renaming and deleting files, stat calls, and listing the netmail folder
// entry by entry) and makes the k-th one fail with an errno, or kills the
// process there.  A clean counting run gives the number N of operations;
// every k from 1 to N is then tried on a fresh sandbox.
//
// What may happen to a message in one run, and nothing else:
//   - it stays byte for byte as it was in the netmail folder; it may then have
//     been packed once in this run (packed, then held back or stopped before
//     its mark), and a later run packs it again - the documented re-send of a
//     message that was never marked;
//   - it is marked sent (kill-sent messages: erased), and then it was packed
//     in this run exactly once, whole, and lies in exactly one packet (a
//     temporary packet in the current directory or a packet placed in its
//     outbound directory); its attached files lie whole in the outbound
//     directory.
// A message already marked before a run gains no copy in that run.
//
// Recovery after a crash, as an operator does it: a temporary packet left in
// the current directory is moved into its feed's outbound directory under a
// free *.PKT name; one without its two-byte terminator gets it appended
// first.  A temporary packet always holds its whole header.  A crash between
// placing a packet (a copy to another disk, or a hard link where the file
// system has no no-replace rename) and removing its temporary name leaves
// both; a temporary packet byte-identical to a packet in its outbound
// directory is that packet, and the operator deletes it.  Hidden temporary
// names are left alone: the next run removes those of runs that are gone.
// The FTP client then takes everything from the outbound directories, and a
// clean run finishes the work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "harness.h"

#ifndef FAULTSHIM_PATH
#define FAULTSHIM_PATH "libfaultshim.so"
#endif

namespace {

// ---------------------------------------------------------------- scenario

struct AttachedFile {
  std::string Name;  // in files/ of the sandbox and in the outbound directory
  std::string Bytes;
};

struct ScenarioMsg {
  std::string Name;    // in net/
  std::string Marker;  // unique text at the start of the message text
  StoredMsg M;
  bool Kill = false;
  int Feed = 1;  // 1: 2:250/99.0 into out/, 2: 2:250/77.0 into out2/
  std::vector<std::string> Files;
};

const char* const OutDir[] = {"", "out", "out2"};
const uint16_t FeedNode[] = {0, 99, 77};

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
  return s;
}

const std::vector<AttachedFile>& Files() {
  static const std::vector<AttachedFile> files = {
      {"A.ZIP", Pattern(5000, 1)}, {"B.TXT", Pattern(300, 2)}, {"C.DAT", Pattern(7000, 3)}};
  return files;
}

const AttachedFile* FindFile(const std::string& name) {
  for (const AttachedFile& f : Files())
    if (f.Name == name) return &f;
  return nullptr;
}

// Six messages to two feeds: plain, kill-sent, two file attaches (one with
// truncate-file-sent) and one kill-sent message whose text takes more than
// one write.
std::vector<ScenarioMsg> Scenario() {
  std::vector<ScenarioMsg> msgs;
  auto add = [&](const std::string& name, int feed, uint16_t attrib, const std::string& subj,
                 const std::string& kludges, const std::string& body,
                 std::vector<std::string> files) {
    ScenarioMsg s;
    s.Name = name;
    s.Marker = "<<" + name + ">>";
    s.Feed = feed;
    s.Kill = attrib & 0x0080;
    s.Files = std::move(files);
    s.M.Dest_Node = FeedNode[feed];
    s.M.Dest_Zone = s.M.Orig_Zone = 2;  // complete already: a mark only adds the sent bit
    s.M.Attrib = attrib;
    s.M.Subj = subj;
    s.M.Text = kludges + s.Marker + " " + body + "\r";
    msgs.push_back(s);
  };
  add("1.MSG", 1, 0x0101, "First", "", "a plain note", {});
  add("2.MSG", 2, 0x0181, "Second", "", "killed once sent", {});
  add("3.MSG", 1, 0x0111, "../files/A.ZIP ../files/B.TXT", "", "two files", {"A.ZIP", "B.TXT"});
  add("4.MSG", 1, 0x0181, "Long", "", Pattern(20000, 4), {});
  add("5.MSG", 2, 0x0111, "../files/C.DAT", "\001FLAGS TFS\r", "one file, cut when sent",
      {"C.DAT"});
  add("6.MSG", 2, 0x0101, "Last", "", "the end", {});
  return msgs;
}

std::string MarkedBytes(const ScenarioMsg& s) {
  StoredMsg m = s.M;
  m.Attrib |= 0x0008;
  return MsgBytes(m);
}

void Stage(const Sandbox& box) {
  ConfigParts c = DefaultConfig(box);
  c.Feeds.clear();
  for (int feed = 1; feed <= 2; ++feed) {
    FeedCfg f;
    f.FtpFeed = "2:250/" + std::to_string(FeedNode[feed]) + ".0";
    f.FtpOut = box.Path(OutDir[feed]);
    c.Feeds.push_back(f);
  }
  box.MakeDir("out2");
  box.MakeDir("files");
  box.Write("cfg/NMGATE.CFG", ConfigText(c));
  for (const AttachedFile& f : Files()) box.Write("files/" + f.Name, f.Bytes);
  for (const ScenarioMsg& s : Scenario()) box.Write("net/" + s.Name, MsgBytes(s.M));
}

// ---------------------------------------------------------------- running

struct Outcome {
  int Exit = -1;  // exit code, or -1 when killed by a signal
  int Signal = 0;
  std::string Console;  // standard output and standard error
};

// Runs the program with the fault library preloaded (no fake clock: nothing
// here depends on the time).  env: FAULT_* entries.
Outcome RunGate(const Sandbox& box, const std::vector<std::string>& env) {
  LaunchOptions opt;
  opt.Args = {"-P" + box.Path("cfg")};
  opt.Cwd = box.Path("cwd");
  opt.Preload = FAULTSHIM_PATH;
  opt.MergeErrors = true;
  opt.Env = {"FAULT_AT", "FAULT_ERRNO", "FAULT_KILL", "FAULT_COUNT_FILE",
             "FAULT_ROOT=" + box.Path()};
  opt.Env.insert(opt.Env.end(), env.begin(), env.end());
  RunResult run = Launch(opt);
  Outcome r;
  if (run.Signal == 0) r.Exit = run.ExitCode;
  r.Signal = run.Signal;
  r.Console = run.Console;
  return r;
}

// Skips a test that needs to mount file systems when this is not root; in
// CI that is a failure.
#define REQUIRE_ROOT()                                                              \
  do {                                                                              \
    if (::geteuid() != 0) SKIP_OR_FAIL_IN_CI("needs root to mount small disks (tmpfs)"); \
  } while (0)

// ---------------------------------------------------------------- packets

struct PackedMsg {
  std::string To, From, Subj, Text;
};

struct Packet {
  std::vector<PackedMsg> Msgs;
  bool Terminated = false;
  uint16_t DestNode = 0;
  std::string Problem;  // empty when the bytes parse
};

// Splits a type 2 packet by hand: the 58-byte header, then packed messages
// (type 2, six words, four NUL-terminated texts, the text up to its NUL),
// then the terminator 0 0 as the last two bytes.
Packet ParsePacket(const std::string& b) {
  Packet p;
  if (b.size() < 58) {
    p.Problem = "shorter than a packet header (" + std::to_string(b.size()) + " bytes)";
    return p;
  }
  if (WordAt(b, 18) != 2) p.Problem = "header is not of type 2";
  p.DestNode = WordAt(b, 2);
  size_t at = 58;
  auto text = [&](std::string& into) {
    size_t nul = b.find('\0', at);
    if (nul == std::string::npos) return false;
    into = b.substr(at, nul - at);
    at = nul + 1;
    return true;
  };
  while (p.Problem.empty()) {
    if (at == b.size()) return p;  // no terminator (yet)
    if (at + 2 > b.size()) {
      p.Problem = "one stray byte after the last message";
      break;
    }
    uint16_t type = WordAt(b, at);
    if (type == 0) {
      p.Terminated = true;
      if (at + 2 != b.size()) p.Problem = "bytes after the terminator";
      break;
    }
    if (type != 2 || at + 14 > b.size()) {
      p.Problem = "no whole packed-message header at offset " + std::to_string(at);
      break;
    }
    at += 14;
    PackedMsg m;
    std::string date;
    if (!text(date) || !text(m.To) || !text(m.From) || !text(m.Subj) || !text(m.Text)) {
      p.Problem = "message cut off at the end of the file";
      break;
    }
    p.Msgs.push_back(m);
  }
  return p;
}

std::string Terminated(std::string bytes) {
  if (!ParsePacket(bytes).Terminated) bytes += std::string(2, '\0');
  return bytes;
}

// ---------------------------------------------------------------- inspection

enum class Disp { Unmarked, Marked, Gone };

struct Inspection {
  std::vector<std::string> Problems;
  std::map<std::string, int> Copies;  // message name -> whole copies in packets
  std::map<std::string, Disp> State;
  std::vector<std::string> TempPackets;  // names in cwd/
};

// Packets and files that the FTP client has taken from the outbound
// directories so far.
struct Delivered {
  std::vector<std::pair<std::string, std::string>> Packets;  // name, bytes
  std::vector<std::pair<std::string, std::string>> Files;
};

struct Options {
  bool OtherDisk = false;  // outbound directories on another file system
  bool Bare = false;       // a file system without RENAME_NOREPLACE and hard links
};

// The fault library's entries that make the sandbox such a file system.
std::vector<std::string> DiskEnv(const Options& opt, std::vector<std::string> env) {
  if (opt.Bare) {
    env.push_back("FAULT_NO_RENAME2=1");
    env.push_back("FAULT_NO_LINK=1");
  }
  return env;
}

bool IsHiddenTemp(const std::string& name) {
  return name[0] == '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// True when bytes are those of a packet placed in an outbound directory.
bool PlacedAlready(const std::map<int, std::vector<std::string>>& placed,
                   const std::string& bytes) {
  for (const auto& v : placed)
    for (const std::string& b : v.second)
      if (b == bytes) return true;
  return false;
}

bool IsPacketName(const std::string& name) {
  return name[0] != '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".PKT") == 0;
}

const ScenarioMsg* Owner(const std::vector<ScenarioMsg>& msgs, const std::string& text) {
  for (const ScenarioMsg& s : msgs)
    if (text.find(s.Marker) != std::string::npos) return &s;
  return nullptr;
}

// Counts the whole messages of a packet; a message that is not exactly one
// of the scenario's (cut or changed) is a problem.
void CountPacket(const std::string& where, const std::string& bytes, bool mustBeWhole,
                 const std::vector<ScenarioMsg>& msgs, Inspection& in) {
  Packet p = ParsePacket(bytes);
  if (!p.Problem.empty()) in.Problems.push_back(where + ": " + p.Problem);
  if (mustBeWhole && p.Problem.empty() && !p.Terminated)
    in.Problems.push_back(where + ": placed packet without terminator");
  for (const PackedMsg& m : p.Msgs) {
    const ScenarioMsg* s = Owner(msgs, m.Text);
    if (!s) {
      in.Problems.push_back(where + ": a message of no known text");
      continue;
    }
    std::string stored = s->M.Text;
    const std::string via = "\r\x01Via NMGATE v0.82\xE1  2:250/123.0 on ";
    bool whole = m.Text.compare(0, stored.size() + via.size(), stored + via) == 0 &&
                 m.Text.size() >= stored.size() + via.size() + 2 &&
                 m.Text.compare(m.Text.size() - 2, 2, "\n\r") == 0 && m.To == s->M.WhoTo &&
                 m.From == s->M.WhoFrom && m.Subj == s->M.Subj;
    if (!whole) {
      in.Problems.push_back(where + ": " + s->Name + " is not packed whole");
      continue;
    }
    if (p.DestNode != FeedNode[s->Feed])
      in.Problems.push_back(where + ": " + s->Name + " in another feed's packet");
    ++in.Copies[s->Name];
  }
}

Inspection Inspect(const Sandbox& box, const Options&, const Delivered& gone) {
  const std::vector<ScenarioMsg> msgs = Scenario();
  Inspection in;
  for (const ScenarioMsg& s : msgs) in.Copies[s.Name] = 0;

  // Outbound directories: placed packets whole, attached files whole.
  std::map<int, std::vector<std::string>> placed;
  for (int feed = 1; feed <= 2; ++feed) {
    for (const std::string& name : box.List(OutDir[feed])) {
      const std::string where = std::string(OutDir[feed]) + "/" + name;
      if (name == ".filler") continue;
      if (IsHiddenTemp(name)) continue;  // a temporary name: no FTP client takes it
      const std::string bytes = box.Read(where);
      if (IsPacketName(name)) {
        CountPacket(where, bytes, true, msgs, in);
        placed[feed].push_back(bytes);
        continue;
      }
      const AttachedFile* f = FindFile(name);
      if (!f)
        in.Problems.push_back(where + ": unexpected file");
      else if (bytes != f->Bytes && bytes != box.Read("files/" + name))
        in.Problems.push_back(where + ": attached file is not whole (" +
                              std::to_string(bytes.size()) + " bytes)");
    }
  }
  // Temporary packets: header and whole messages, terminator or not; never
  // shorter than the header, since a packet gets its name only once its
  // header is written (the hidden name before that is no packet).
  for (const std::string& name : box.List("cwd")) {
    if (name == ".filler" || IsHiddenTemp(name)) continue;
    in.TempPackets.push_back(name);
    const std::string bytes = box.Read("cwd/" + name);
    if (bytes.size() < 58) {
      in.Problems.push_back("cwd/" + name + ": a temporary packet of " +
                            std::to_string(bytes.size()) + " bytes, shorter than its header");
      continue;
    }
    // A second name of a placed packet: the copy across disks or the link
    // was made, the run stopped before the temporary name was removed.
    if (PlacedAlready(placed, bytes)) continue;
    CountPacket("cwd/" + name, bytes, false, msgs, in);
  }
  for (const auto& [name, bytes] : gone.Packets) CountPacket(name, bytes, true, msgs, in);

  // The netmail folder.
  for (const ScenarioMsg& s : msgs) {
    const std::string rel = "net/" + s.Name;
    if (!box.Exists(rel)) {
      in.State[s.Name] = Disp::Gone;
      if (!s.Kill) in.Problems.push_back(s.Name + " vanished from the folder");
      continue;
    }
    const std::string bytes = box.Read(rel);
    if (bytes == MsgBytes(s.M)) {
      in.State[s.Name] = Disp::Unmarked;
    } else if (!s.Kill && bytes == MarkedBytes(s)) {
      in.State[s.Name] = Disp::Marked;
    } else {
      in.State[s.Name] = Disp::Unmarked;
      in.Problems.push_back(s.Name + " changed in the folder other than by its mark");
    }
    // A message marked sent has its attached files in the outbound directory
    // or already taken from it.
    if (in.State[s.Name] != Disp::Unmarked)
      for (const std::string& file : s.Files) {
        bool there = box.Exists(std::string(OutDir[s.Feed]) + "/" + file);
        for (const auto& [name, bytes] : gone.Files) there = there || name == file;
        if (!there) in.Problems.push_back(s.Name + " marked, but its " + file + " was not sent");
      }
  }
  for (const AttachedFile& f : Files()) {
    std::string now = box.Read("files/" + f.Name);
    if (now != f.Bytes && !(f.Name == "C.DAT" && now.empty()))
      in.Problems.push_back("files/" + f.Name + " changed at its source");
  }
  return in;
}

// Checks one run against the state before it: the invariants above.  A run
// that ended by itself (ended) leaves no copy of a message it did not mark:
// a message held back, or one whose run stopped with a fatal error before
// its mark, is taken out of the packet again.
void CheckRun(const Inspection& before, const Inspection& after, std::vector<std::string>& out,
              bool ended = false) {
  out.insert(out.end(), after.Problems.begin(), after.Problems.end());
  for (const auto& [name, state] : after.State) {
    const int was = before.Copies.at(name), now = after.Copies.at(name);
    const bool doneBefore = before.State.at(name) != Disp::Unmarked;
    const bool done = state != Disp::Unmarked;
    if (doneBefore && !done) out.push_back(name + " lost its mark");
    if (doneBefore && now != was)
      out.push_back(name + " was marked already, yet has " + std::to_string(now) + " copies, not " +
                    std::to_string(was));
    if (!doneBefore && done && now != was + 1)
      out.push_back(name + " marked in this run with " + std::to_string(now - was) +
                    " new copies, not exactly one");
    if (!doneBefore && !done && now > was + (ended ? 0 : 1))
      out.push_back(name + " unmarked, yet packed " + std::to_string(now - was) + " times");
  }
}

std::string Joined(const std::vector<std::string>& lines, size_t max = 8) {
  std::string s;
  for (size_t i = 0; i < lines.size() && i < max; ++i) s += "\n  " + lines[i];
  if (lines.size() > max) s += "\n  ... and " + std::to_string(lines.size() - max) + " more";
  return s;
}

Inspection Initial() {
  Inspection in;
  for (const ScenarioMsg& s : Scenario()) {
    in.Copies[s.Name] = 0;
    in.State[s.Name] = Disp::Unmarked;
  }
  return in;
}

// The exit codes a run may end with.
bool KnownExit(int code) {
  for (int c : {0, 2, 89, 245, 253, 254, 255})
    if (code == c) return true;
  return false;
}

// Checks of a run that ended by itself: its exit code, the report of a fatal
// stop, and that a run that says it placed everything left nothing behind.
void CheckOrderlyEnd(const Sandbox& box, const Outcome& r, const Inspection& after,
                     std::vector<std::string>& out) {
  if (r.Signal) {
    out.push_back("died of signal " + std::to_string(r.Signal));
    return;
  }
  const std::string report = box.Read("cfg/NMGATE.ERR");
  if (r.Exit == 102) {
    // A fatal error before the activity log is named (while the
    // configuration is read): the handler has no log, so the run ends with
    // "File not assigned" and writes no report.  Nothing may have been done.
    if (box.Read("cfg/gate.log").size() > 2)
      out.push_back("exit code 102 after the log was set up");
    if (!report.empty()) out.push_back("exit code 102 with a report");
    for (const auto& [name, state] : after.State)
      if (state != Disp::Unmarked || after.Copies.at(name) != 0)
        out.push_back("exit code 102, yet " + name + " was handled");
  } else if (!KnownExit(r.Exit)) {
    out.push_back("exit code " + std::to_string(r.Exit));
  }
  if (r.Exit == 89) {
    if (report.find(std::string(52, '-') + "\r\nError occured:     ") == std::string::npos ||
        report.find("\r\nError location:    ") == std::string::npos)
      out.push_back("fatal stop without its NMGATE.ERR report");
    // The log line, unless the log itself could not be written: the console
    // says so then.
    std::vector<std::string> log = LogTexts(box.Read("cfg/gate.log"));
    const bool logFailed =
        r.Console.find("\n  Log file " + box.Path("cfg/gate.log") +
                                  " cannot be written: ") != std::string::npos;
    // (A log line cut half-way by a full disk runs on into it.)
    const std::string fatalLine = "Unrecoverable error: Please review NMGATE.ERR";
    const bool logged = !log.empty() && log.back().size() >= fatalLine.size() &&
                        log.back().compare(log.back().size() - fatalLine.size(),
                                           fatalLine.size(), fatalLine) == 0;
    if (!logFailed && !logged)
      out.push_back("fatal stop without its log line");
  } else if (!report.empty() && r.Exit != 102) {
    out.push_back("NMGATE.ERR written on exit code " + std::to_string(r.Exit));
  }
  // A temporary packet may stay after exit code 0 only as a packet placed
  // whose temporary name could not be removed, said so on the console.
  for (const std::string& name : after.TempPackets)
    if (r.Exit == 0 && r.Console.find("? Temp packet \"" + name +
                                    "\" is placed but could not be removed!") == std::string::npos)
      out.push_back("exit code 0, but a temporary packet stayed: " + name);
}

// The operator's recovery after a crash, then the FTP client's pick-up.
// Hidden temporary names are left to the next run, which removes them.
void RecoverAndDeliver(const Sandbox& box, const Options&, Delivered& gone) {
  int seq = 0;
  for (const std::string& name : box.List("cwd")) {
    if (IsHiddenTemp(name)) continue;
    const std::string rel = "cwd/" + name;
    std::string bytes = box.Read(rel);
    Packet p = ParsePacket(bytes);
    bool placed = false;
    const std::string dir = OutDir[p.DestNode == FeedNode[2] ? 2 : 1];
    for (const std::string& out : box.List(dir))
      placed = placed || (IsPacketName(out) && box.Read(dir + "/" + out) == bytes);
    if (!bytes.empty() && !placed) {
      std::string target;
      do target = dir + "/RECOVER" + std::to_string(++seq) + ".PKT";
      while (box.Exists(target));
      box.Write(target, Terminated(bytes));
    }
    ::unlink(box.Path(rel).c_str());
  }
  for (int feed = 1; feed <= 2; ++feed)
    for (const std::string& name : box.List(OutDir[feed])) {
      if (name[0] == '.') continue;  // temporary names stay
      const std::string rel = std::string(OutDir[feed]) + "/" + name;
      auto& into = IsPacketName(name) ? gone.Packets : gone.Files;
      into.emplace_back(name, box.Read(rel));
      ::unlink(box.Path(rel).c_str());
    }
}

// A sandbox for a loop of runs, set up afresh before each run; with
// OtherDisk the outbound directories are small file systems of their own.
class Stand {
 public:
  explicit Stand(const Options& opt) {
    Stage(box_);
    if (opt.OtherDisk)
      for (int feed = 1; feed <= 2; ++feed)
        mounts_.push_back(std::make_unique<Tmpfs>(box_.Path(OutDir[feed]), 4 << 20));
  }
  bool Ready() const {
    for (const auto& m : mounts_)
      if (!m->Ok()) return false;
    return true;
  }
  const Sandbox& Fresh() {
    for (const char* dir : {"cfg", "net", "out", "out2", "cwd", "files"})
      for (const std::string& name : box_.List(dir))
        ::unlink(box_.Path(std::string(dir) + "/" + name).c_str());
    Stage(box_);
    return box_;
  }

 private:
  Sandbox box_;
  std::vector<std::unique_ptr<Tmpfs>> mounts_;  // unmounted before box_ goes
};

// What went wrong in a run: its messages and packets against the start,
// and how it ended.
std::vector<std::string> Problems(const Sandbox& box, const Outcome& r, const Inspection& after) {
  std::vector<std::string> problems;
  CheckRun(Initial(), after, problems, true);
  CheckOrderlyEnd(box, r, after, problems);
  return problems;
}

// A clean run that counts the file operations; also checks that the
// scenario does all its work when nothing goes wrong.
long CountOps(const Options& opt) {
  Stand stand(opt);
  EXPECT_TRUE(stand.Ready());
  const Sandbox& box = stand.Fresh();
  Outcome r = RunGate(box, DiskEnv(opt, {"FAULT_COUNT_FILE=" + box.Path("count")}));
  EXPECT_EQ(r.Exit, 0);
  Inspection after = Inspect(box, opt, {});
  std::vector<std::string> problems = Problems(box, r, after);
  for (const auto& [name, state] : after.State)
    if (state == Disp::Unmarked) problems.push_back(name + " not sent by a clean run");
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  return std::atol(box.Read("count").c_str());
}

struct ErrnoKind {
  const char* Name;
  int Errno;
};
const ErrnoKind Kinds[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EACCES", EACCES}};

// Runs the scenario once with a fault at each file operation k from 1 to n
// (faultEnv(k) sets it), on fresh copies from the stand; reports each run
// that went wrong, up to five in all, and gives the exit codes seen.
std::set<int> FaultEveryOperation(Stand& stand, const Options& opt, long n, const std::string& what,
                                  const std::function<std::vector<std::string>(long)>& faultEnv,
                                  int& failures) {
  std::set<int> exits;
  for (long k = 1; k <= n && failures < 5; ++k) {
    const Sandbox& box = stand.Fresh();
    Outcome r = RunGate(box, DiskEnv(opt, faultEnv(k)));
    exits.insert(r.Exit);
    const std::vector<std::string> problems = Problems(box, r, Inspect(box, opt, {}));
    if (!problems.empty()) {
      ++failures;
      ADD_FAILURE() << what << " at file operation " << k << " of " << n << ", exit " << r.Exit
                    << ":" << Joined(problems);
    }
  }
  return exits;
}

void ErrnoLoop(const Options& opt) {
  const long n = CountOps(opt);
  ASSERT_GT(n, 50) << "the shim counted too few operations";
  ASSERT_EQ(CountOps(opt), n) << "the number of file operations is not the same every run";
  Stand stand(opt);
  ASSERT_TRUE(stand.Ready());
  int failures = 0;
  for (const ErrnoKind& kind : Kinds) {
    const std::set<int> exits =
        FaultEveryOperation(stand, opt, n, kind.Name, [&](long k) -> std::vector<std::string> {
          return {"FAULT_AT=" + std::to_string(k), "FAULT_ERRNO=" + std::to_string(kind.Errno)};
        }, failures);
    // The faults reach the fatal path and the placement's failure path.
    if (failures == 0) {
      EXPECT_TRUE(exits.count(89)) << kind.Name;
      EXPECT_TRUE(exits.count(255)) << kind.Name;
    }
  }
}

void KillLoop(const Options& opt) {
  const long n = CountOps(opt);
  ASSERT_GT(n, 50);
  Stand stand(opt);
  ASSERT_TRUE(stand.Ready());
  int failures = 0;
  for (long k = 1; k <= n && failures < 5; ++k) {
    const Sandbox& box = stand.Fresh();
    std::vector<std::string> problems;
    Outcome r = RunGate(box, DiskEnv(opt, {"FAULT_AT=" + std::to_string(k), "FAULT_KILL=1"}));
    if (r.Signal != SIGKILL) problems.push_back("not killed: exit " + std::to_string(r.Exit));
    Delivered gone;
    Inspection crashed = Inspect(box, opt, gone);
    CheckRun(Initial(), crashed, problems);

    RecoverAndDeliver(box, opt, gone);
    Outcome again = RunGate(box, DiskEnv(opt, {}));
    Inspection after = Inspect(box, opt, gone);
    CheckRun(crashed, after, problems, true);
    // The hidden copies of the killed run are gone after the next one.
    for (const char* dir : {"cwd", "out", "out2"}) {
      for (const std::string& name : box.List(dir)) {
        if (IsHiddenTemp(name))
          problems.push_back(std::string(dir) + "/" + name + " left by the killed run stayed");
      }
    }
    CheckOrderlyEnd(box, again, after, problems);
    if (again.Exit != 0 && again.Exit != 2)
      problems.push_back("the run after recovery ended with " + std::to_string(again.Exit));
    RecoverAndDeliver(box, opt, gone);

    // All the work is done: every message sent once at least, and a message
    // sent twice only when its first copy went out unmarked; every attached
    // file went out whole.
    for (const auto& [name, state] : after.State)
      if (state == Disp::Unmarked) problems.push_back(name + " never sent");
    for (const AttachedFile& f : Files()) {
      bool whole = false;
      for (const auto& [name, bytes] : gone.Files)
        whole = whole || (name == f.Name && bytes == f.Bytes);
      if (!whole) problems.push_back(f.Name + " never went out whole");
    }
    if (!problems.empty()) {
      ++failures;
      ADD_FAILURE() << "killed at file operation " << k << " of " << n << ":" << Joined(problems);
    }
  }
}

// A disk that fills up in the middle of a write: the write stores half its
// bytes, every later one fails.  Whatever was written half-way (a message,
// the terminator, a copy) is cut back: no packet ends with a stray byte.
void ShortWriteLoop(const Options& opt) {
  const long n = CountOps(opt);
  ASSERT_GT(n, 50);
  Stand stand(opt);
  ASSERT_TRUE(stand.Ready());
  int failures = 0;
  const std::set<int> exits = FaultEveryOperation(
      stand, opt, n, "half a write", [](long k) -> std::vector<std::string> {
        return {"FAULT_AT=" + std::to_string(k), "FAULT_SHORT=1",
                "FAULT_ERRNO=" + std::to_string(ENOSPC)};
      }, failures);
  if (failures == 0) {
    EXPECT_TRUE(exits.count(89));
  }
}

// ---------------------------------------------------------------- tests

TEST(Faults, FailingFileOperationsLoseNoMessage) { ErrnoLoop({}); }

TEST(Faults, KilledAtAnyFileOperationTheWorkCompletesAfterRecovery) { KillLoop({}); }

TEST(Faults, HalfWrittenWritesLeaveNoStrayByte) { ShortWriteLoop({}); }

TEST(Faults, FailingFileOperationsWithoutNoReplaceRenameOrLinks) { ErrnoLoop({false, true}); }

TEST(Faults, KilledWithoutNoReplaceRenameOrLinks) { KillLoop({false, true}); }

TEST(Faults, FailingFileOperationsWithOutboundOnAnotherDisk) {
  REQUIRE_ROOT();
  ErrnoLoop({true});
}

TEST(Faults, KilledWithOutboundOnAnotherDisk) {
  REQUIRE_ROOT();
  KillLoop({true});
}

// A real full disk: the current directory or feed 1's outbound directory on
// a small file system, filled up to a few free pages.  A full current
// directory stops the run at an append (fatal error, the half-written message
// cut off again); a full outbound directory holds back attachments and leaves
// the packet in the current directory.
struct FullDiskCase {
  const char* Dir;
  int FreePages;
  int Exit;
};

TEST(Faults, FullDiskLosesNoMessage) {
  REQUIRE_ROOT();
  const FullDiskCase cases[] = {{"cwd", 0, 89},  {"cwd", 1, 89},  {"cwd", 3, 89}, {"out", 0, 255},
                                {"out", 1, 255}, {"out", 2, 255}, {"out", 3, 255}};
  const long page = ::sysconf(_SC_PAGESIZE);
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(std::string(c.Dir) + " with " + std::to_string(c.FreePages) + " free pages");
    Sandbox box;
    Stage(box);
    Tmpfs disk(box.Path(c.Dir), 256 << 10);
    ASSERT_TRUE(disk.Ok()) << disk.Why();
    const std::string filler = box.Path(std::string(c.Dir) + "/.filler");
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    std::string block(static_cast<size_t>(page), 'x');
    long size = 0;
    for (ssize_t w; (w = ::write(fd, block.data(), block.size())) > 0;) size += w;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size > c.FreePages * page ? size - c.FreePages * page : 0), 0);
    ::close(fd);

    Outcome r = RunGate(box, {});
    Options opt;
    opt.OtherDisk = std::string(c.Dir) == "out";
    const std::vector<std::string> problems = Problems(box, r, Inspect(box, opt, {}));
    EXPECT_TRUE(problems.empty()) << "exit " << r.Exit << Joined(problems);
    EXPECT_EQ(r.Exit, c.Exit);
  }
}

}  // namespace
