// Shared pieces of the whole runs with file-attach messages: the report's
// lines as log and console show them, a walk of the sandbox that shows
// what a run wrote, erased or cut, and a gateway set-up with a sources
// directory and message #1.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace attachrun {

constexpr uint16_t kLocal = 0x0100, kFile = 0x0010, kSent = 0x0008, kKill = 0x0080;
inline const std::string kArrow = " \x10 ";
inline const std::string kTotal = "*          Total files attached: ";

// The sent and killed result lines of message #1 from 2:250/123.0 to the
// feed, as the log (entry mark, blank, text) and the console show them.
inline const std::vector<std::string> kSentLog = {
    ": Message #1 2:250/123.0" + kArrow + "2:250/99.0 : SENT ",
    "             From: John Doe" + kArrow + "To: Jane Roe"};
inline const std::vector<std::string> kSentConsole = {
    ": Message #1 2:250/123.0" + kArrow + "2:250/99.0 : SENT ",
    "           From: John Doe" + kArrow + "To: Jane Roe"};
inline const std::vector<std::string> kKillLog = {
    ": Message #   1 2:250/123.0" + kArrow + "2:250/99.0 : KILLED",
    "             From: John Doe" + kArrow + "To: Jane Roe"};
inline const std::vector<std::string> kKillConsole = {
    ": Message #   1 2:250/123.0" + kArrow + "2:250/99.0 : KILLED",
    "            From: John Doe" + kArrow + "To: Jane Roe"};

// Each time-stamped log line as its entry mark, one blank and its text.
inline std::vector<std::string> Marked(const std::string& log) {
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

inline Block AttachBlock(const std::vector<std::string>& lines, int nth = 0) {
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
inline bool HasRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  if (run.size() > lines.size()) return false;
  for (size_t i = 0; i + run.size() <= lines.size(); ++i) {
    bool all = true;
    for (size_t k = 0; all && k < run.size(); ++k) all = lines[i + k] == run[k];
    if (all) return true;
  }
  return false;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

inline std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

inline std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every entry below a directory (not following links), with its kind and,
// for files, its size: what a run may have written, erased or cut.
inline void Walk(const std::string& root, const std::string& rel,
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

inline std::map<std::string, std::string> Tree(const Sandbox& box) {
  std::map<std::string, std::string> tree;
  Walk(box.Path(), "", tree);
  return tree;
}

inline bool IsPacket(const std::string& name) {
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

// The tree without the run's lock files, which a run leaves empty in the
// folders it locked; one that holds anything stays in.
inline std::map<std::string, std::string> WithoutLockFiles(std::map<std::string, std::string> tree) {
  const std::string lock = ".nmgate.lock";
  for (auto it = tree.begin(); it != tree.end();) {
    const std::string& rel = it->first;
    const bool isLock = rel.size() >= lock.size() &&
                        rel.compare(rel.size() - lock.size(), lock.size(), lock) == 0 &&
                        (rel.size() == lock.size() || rel[rel.size() - lock.size() - 1] == '/');
    it = isLock && it->second == "file 0" ? tree.erase(it) : std::next(it);
  }
  return tree;
}

// What a run changed below the sandbox: entries added, and entries changed
// in kind or size or gone ("name (gone)").
struct TreeChanges {
  std::vector<std::string> Added, Changed;
};

inline TreeChanges Changes(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
  TreeChanges c;
  for (const auto& [rel, kind] : after) {
    auto old = before.find(rel);
    if (old == before.end())
      c.Added.push_back(rel);
    else if (old->second != kind)
      c.Changed.push_back(rel);
  }
  for (const auto& [rel, kind] : before)
    if (!after.count(rel)) c.Changed.push_back(rel + " (gone)");
  return c;
}

}  // namespace attachrun
