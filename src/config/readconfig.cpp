// Configuration file reading.
#include "config/readconfig.h"

#include <cerrno>
#include <fcntl.h>
#include <utility>
#include <vector>

#include "config/routes.h"
#include "fidonet/names.h"
#include "kit/strings.h"
#include "misc/address.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"
#include "platform/file.h"

// Turns the text of a configuration file into a Config, one line at a time. ReadConfig loads the
// file and hands its text to ReadConfigText, which cleans each line and passes it to ApplyLine;
// there the first word selects a handler from the Keywords table. The handlers share one Reader,
// which holds the configuration so far, the open feed block and the required items seen. Order
// matters: a feed takes over the system address known when its line is read, and feed keywords
// count only between BEGIN and END. Errors print a message and end in Terminate, while oddities
// that do not stop the reading go into the ConfigNotes.
std::string ConfigPath(const RunOptions& opts) {
  if (!opts.ConfigFName.empty() && opts.ConfigFName[0] == '/') return opts.ConfigFName;
  return opts.DefaultPath + opts.ConfigFName;
}

namespace {

// Which required items have been seen.
struct Seen {
  bool Sysop = false, Address = false, Log = false, NetMail = false, FTPOut = false,
       FTPIn = false, FTPFeed = false;
};

// What reading the lines has built so far.
struct Reader {
  explicit Reader(ConfigNotes& notes) : Notes(notes) {}
  Config Cfg;
  Seen Items;
  ConfigNotes& Notes;
  // Runs from 1 to MAXFEEDS + 1: END of the last permitted block leaves it one past the table,
  // which is why Current and Lines clamp the index.
  int Feed = 1;          // the feed block being read or next
  bool InBlock = false;  // between BEGIN and END
  int Line = 0;          // the number of the line being read
  std::string FeedLine;  // the block's FTPFEED line, "" before it
  // Kept apart from Items.FTPOut, which covers the whole file and is set even by an FTPOUT with no
  // value.
  bool OutGiven = false; // the block has an FTPOUT with a value
  // The table entry that feed keywords fill, and the lines it came from.
  FeedRec& Current() { return Cfg.Feeds[Feed <= MAXFEEDS ? Feed : MAXFEEDS]; }
  FeedLines& Lines() { return Notes.Feeds[Feed <= MAXFEEDS ? Feed : MAXFEEDS]; }
};

// The value words Start..Start+Count-1 without the blanks after them.
std::string Value(const std::string& line, int start, int count = 1) {
  return Trim(ExtractWords(start, count, line));
}

[[noreturn]] void Refuse(const std::string& what, const std::string& line) {
  ConsoleLine("Error: " + what + ": \"" + line + "\"");
  Terminate(254);
}

// One address part: a number outside 0..32767 cannot be stored, however
// many digits it has.
uint16_t AddressPart(const std::string& text, const std::string& line) {
  int64_t v = 0;
  NumberText kind = ParseNumber(text, v);
  // Text that holds no number counts as 0 and is not refused; only a number out of range, such as
  // 32768, stops the run.
  if (kind == NumberText::None) return 0;
  if (kind == NumberText::TooLarge || v < 0 || v > 32767)
    Refuse("Address part out of range (0..32767)", line);
  return static_cast<uint16_t>(v);
}

// Reads zone, net, node and point from an address text.
void ReadAddress(const std::string& a, const char* warning, const std::string& line,
                 uint16_t& zone, uint16_t& net, uint16_t& node, uint16_t& point) {
  zone = AddressPart(GetZone(a), line);
  net = AddressPart(GetNet(a), line);
  node = AddressPart(GetNode(a), line);
  // The dot alone decides whether a point was given: "2:250/123" gets point 0 and the warning,
  // "2:250/123.0" gets point 0 without it.
  if (a.find('.') != std::string::npos) {
    point = AddressPart(GetPoint(a), line);
  } else {
    point = 0;
    ConsoleLine(warning);
  }
}

void Sysop(Reader& r, const std::string& line) {
  // Takes words 2 and 3, so a third word of a name is dropped.
  r.Cfg.SysopName = Value(line, 2, 2);
  r.Items.Sysop = true;
}

void Address(Reader& r, const std::string& line) {
  Config& c = r.Cfg;
  ReadAddress(Value(line, 2), "Full 4D FidoNet Address not supplied! Assuming Point = 0.", line,
              c.Zone, c.Net, c.Node, c.Point);
  r.Items.Address = true;
}

void LogFile(Reader& r, const std::string& line) {
  r.Cfg.LogFName = Value(line, 2);
  r.Items.Log = true;
}

void NetDir(Reader& r, const std::string& line) {
  r.Cfg.NetPath = TrimPath(Value(line, 2));
  r.Items.NetMail = true;
  r.Notes.NetDirLine = r.Line;
}

void Begin(Reader& r, const std::string& line) {
  if (r.InBlock) {
    ConsoleLine("Error: BEGIN out of sequence! Nested BEGINs not allowed!!");
    ConsoleLine("       Line " + Int_to_Str(r.Line) + ": BEGIN, while the block begun on line " +
                Int_to_Str(r.Lines().Begin) + " has no END.");
    Terminate(245);
  }
  // Checked here and not at END, so a file may fill the table exactly and only one more BEGIN is
  // refused. The number in the message is a literal and does not follow MAXFEEDS.
  if (r.Feed > MAXFEEDS) Refuse("More than 50 feed blocks", line);
  r.Current() = FeedRec{};
  r.Lines() = FeedLines{};
  r.Lines().Begin = r.Line;
  r.InBlock = true;
  r.FeedLine.clear();
  r.OutGiven = false;
}

// A feed with no outbound directory would write its packets and files
// into "/": the block is refused.
void CheckBlockOut(const Reader& r) {
  // FeedLine is empty when the block had no FTPFEED, and such a block passes. Otherwise it also
  // supplies the line shown in the error.
  if (!r.FeedLine.empty() && !r.OutGiven) Refuse("Feed block without FTPOUT", r.FeedLine);
}

void End(Reader& r, const std::string&) {
  if (!r.InBlock) {
    ConsoleLine("Error: END out of sequence! Can't END before BEGIN!!");
    ConsoleLine("       Line " + Int_to_Str(r.Line) + ": END, with no BEGIN before it.");
    Terminate(245);
  }
  CheckBlockOut(r);
  r.Lines().End = r.Line;
  r.InBlock = false;
  ++r.Feed;
  // After the last permitted block Feed is MAXFEEDS + 1, an index outside the array, hence the
  // test.
  if (r.Feed <= MAXFEEDS) r.Cfg.Feeds[r.Feed] = FeedRec{};
}

void FtpIn(Reader& r, const std::string& line) {
  const std::string path = TrimPath(Value(line, 2));
  // The same keyword sets the feed's own directory inside a block and the global one outside;
  // either satisfies the FTPIN requirement. Only the feed's path is cut to 242 characters.
  if (r.InBlock) {
    r.Current().FTPInPath = path.substr(0, 242);
    r.Lines().FtpIn = r.Line;
  } else {
    r.Cfg.FTPInPath = path;
    r.Notes.FtpInLine = r.Line;
  }
  r.Items.FTPIn = true;
}

// These handlers need no check for an open block, since ApplyLine calls a BlockOnly handler only
// between BEGIN and END.
void IgnoreDir(Reader& r, const std::string&) { r.Current().Ignore_DIR = true; }
void SendCrash(Reader& r, const std::string&) { r.Current().Send_Crash = true; }
void SendImm(Reader& r, const std::string&) { r.Current().Send_IMM = true; }
void NoKfs(Reader& r, const std::string&) { r.Current().NoKFS = true; }
void NoTfs(Reader& r, const std::string&) { r.Current().NoTFS = true; }

void FtpFeed(Reader& r, const std::string& line) {
  FeedRec& f = r.Current();
  const Config& c = r.Cfg;
  ReadAddress(Value(line, 2), "Full 4D FidoNet FTP Feed Address not supplied! Assuming Point = 0.",
              line, f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
  bool using_ = false;
  // The marker is looked for in every word after the keyword, but the address is always read from
  // word 4, as in "FTPFEED 2:250/1 USING 2:250/123".
  for (int w = 2, n = WordCnt(line); w <= n; ++w) {
    const std::string word = Upper(WordStr(line, w));
    if (word == "USING" || word == "USE_AKA") using_ = true;
  }
  if (using_) {
    ReadAddress(Value(line, 4), "Full 4D FidoNet USING Address not supplied! Assuming Point = 0.",
                line, f.Zone, f.Net, f.Node, f.Point);
  } else {
    // Copies the main address as it stands now, so an ADDRESS line further down the file does not
    // reach this feed.
    f.Zone = c.Zone;
    f.Net = c.Net;
    f.Node = c.Node;
    f.Point = c.Point;
  }
  const int idx = r.Feed;
  f.TmpPktFN = TempPacketName(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint,
                              [&c, idx](const std::string& name) {
                                // Looks only at the blocks before this one, so a second FTPFEED in
                                // the same block does not collide with its own earlier name.
                                for (int j = 1; j < idx; ++j)
                                  if (!c.Feeds[j].TmpPktFN.empty() && c.Feeds[j].TmpPktFN == name)
                                    return true;
                                return false;
                              });
  f.Defined = true;
  r.Items.FTPFeed = true;
  r.Lines().FtpFeed = r.Line;
  r.FeedLine = line;
}

void Password(Reader& r, const std::string& line) {
  const std::string written = Value(line, 2);
  r.Current().PktPassword = First(8, written);
  r.Lines().Password = r.Line;
  // Keeps the full length, so that a check can tell a cut password: ten characters written give 8
  // stored and 10 noted.
  r.Lines().PasswordWritten = written.size();
}

void FtpOut(Reader& r, const std::string& line) {
  FeedRec& f = r.Current();
  f.FTPOutPath = TrimPath(Value(line, 2)).substr(0, 242);
  // Tests the value as written, before TrimPath, so that a bare FTPOUT is still caught by
  // CheckBlockOut.
  if (!Value(line, 2).empty()) r.OutGiven = true;
  f.Defined = true;
  r.Items.FTPOut = true;
  r.Lines().FtpOut = r.Line;
}

void Route(Reader& r, const std::string& line) {
  for (const std::string& word : AddRouteLine(r.Current().Rules, line, r.Cfg.Zone, r.Cfg.Net))
    r.Notes.DroppedPatterns.push_back({r.Line, word});
  r.Lines().RuleLines.resize(r.Current().Rules.size(), r.Line);
}

// A keyword line: where it acts and what it does.
struct Keyword {
  const char* Name;
  bool BlockOnly;  // acts only inside a feed block
  void (*Apply)(Reader&, const std::string& line);
};

// Names must be in upper case, because ApplyLine compares them with the upper-cased word.
// ROUTE-FOR and EXCEPT share a handler that passes on the whole line, keyword included.
const Keyword Keywords[] = {
    {"SYSOP", false, Sysop},          {"NODE", false, Address},
    {"ADDRESS", false, Address},      {"LOGFILE", false, LogFile},
    {"NETDIR", false, NetDir},        {"BEGIN", false, Begin},
    {"END", false, End},              {"FTPIN", false, FtpIn},
    {"IGNORE_DIR", true, IgnoreDir},  {"SEND_CRASH", true, SendCrash},
    {"SEND_IMM", true, SendImm},      {"FTPFEED", true, FtpFeed},
    {"PASSWORD", true, Password},     {"FTPOUT", true, FtpOut},
    {"NOKFS", true, NoKfs},           {"NOTFS", true, NoTfs},
    {"ROUTE-FOR", true, Route},       {"EXCEPT", true, Route},
};

// One line as the reader takes it: without its line end, cut to 255
// characters, without its comment, tabs as blanks.
std::string CleanLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 255) line.resize(255);
  // There is no quoting: the first semicolon starts the comment even inside a path or password.
  size_t semi = line.find(';');
  if (semi != std::string::npos) line.resize(semi);
  for (char& c : line)
    if (c == '\t') c = ' ';
  return line;
}

void ApplyLine(Reader& r, const std::string& line) {
  const std::string word = WordStr(line, 1);
  const std::string key = Upper(word);
  if (key.empty()) return;
  for (const Keyword& k : Keywords) {
    if (key != k.Name) continue;
    if (k.BlockOnly && !r.InBlock) {  // feed keywords act only inside a block
      r.Notes.OutsideBlock.push_back({r.Line, k.Name});
      return;
    }
    k.Apply(r, line);
    return;
  }
  // Keeps the word as written, not upper-cased, and reading goes on with the next line.
  r.Notes.Unknown.push_back({r.Line, word});
}

// The required keywords that no line gave, in the order of a file.
std::vector<std::string> MissingKeywords(const Seen& s) {
  std::vector<std::string> missing;
  const std::pair<bool, const char*> items[] = {
      {s.Sysop, "SYSOP"},   {s.Address, "ADDRESS"}, {s.Log, "LOGFILE"}, {s.NetMail, "NETDIR"},
      {s.FTPIn, "FTPIN"}, {s.FTPFeed, "FTPFEED"}, {s.FTPOut, "FTPOUT"}};
  for (const auto& [seen, name] : items)
    if (!seen) missing.push_back(name);
  return missing;
}

}  // namespace

std::string NearestKeyword(const std::string& word) {
  const std::string w = Upper(word);
  std::string best;
  size_t bestDistance = 3;  // farther than two edits is no typing mistake
  for (const Keyword& k : Keywords) {
    const size_t d = EditDistance(w, k.Name);
    // The distance must also be below the word's own length, or very short words would match
    // almost anything: "NO" is two edits from "NODE" and is rejected. On a tie the earlier table
    // entry wins; with no match the result is empty.
    if (d < bestDistance && d < w.size()) {
      bestDistance = d;
      best = k.Name;
    }
  }
  return best;
}

Config ReadConfigText(std::string_view text, const std::string& shownPath, ConfigNotes* notes) {
  ConfigNotes own;
  ConfigNotes& n = notes ? *notes : own;
  // Clears what the caller's object held, so notes from an earlier reading never mix with these.
  n = ConfigNotes{};
  Reader r(n);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string_view raw =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    // A last line without a newline is still read, and a final newline adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines.
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    ++r.Line;
    ApplyLine(r, CleanLine(std::string(raw)));
  }
  if (r.InBlock) {
    CheckBlockOut(r);  // a block the file never ends
    // Feed has not moved on, so Lines still means the open block. Its settings stay in the table
    // although END never came.
    n.OpenBlock = r.Lines().Begin;
  }
  // Stored before the stop below, so the caller's notes already name the missing keywords when
  // Terminate is called.
  n.Missing = MissingKeywords(r.Items);
  if (!n.Missing.empty()) {
    ConsoleLine();
    ConsoleLine("Error: Configuration file missing information!");
    ConsoleLine(" Used: " + shownPath);
    ConsoleLine("       Please consult the documentation for help on making it complete.");
    std::string names;
    for (const std::string& m : n.Missing) names += (names.empty() ? "" : ", ") + m;
    ConsoleLine("       Missing: " + names);
    Terminate(254);
  }
  // Cfg is a member of r, not a local variable, so without the move the whole feed table would be
  // copied.
  return std::move(r.Cfg);
}

Config ReadConfig(const RunOptions& opts, ConfigNotes* notes) {
  const std::string path = ConfigPath(opts);
  // Non-blocking, so that a FIFO given as the file never hangs the run.
  FileHandle f = TryOpen(path, O_RDONLY | O_NONBLOCK);
  // Asks about the open descriptor, not the path, so the file tested is the one that is read. A
  // directory or FIFO is reported as missing too.
  int regular = f.IsOpen() ? TheDisk().IsRegular(f.Fd()) : 0;
  if (!f.IsOpen() || regular != 1) {
    ConsoleLine();
    ConsoleLine(path + " file is missing!");
    ConsoleLine("Please consult the documentation for help on creating one.");
    Terminate(255);
  }
  std::string text;
  char block[65536];
  for (;;) {
    size_t n = f.Read(block, sizeof block);
    text.append(block, n);
    // A short block means the end of the file. A file of exactly 65536 bytes takes a second read,
    // which adds nothing.
    if (n < sizeof block) break;
  }
  f.Close();
  // A DOS end-of-file mark ends the text.
  size_t eof = text.find('\x1A');
  // Cuts before the text is split into lines, so nothing after the mark is counted or parsed.
  if (eof != std::string::npos) text.resize(eof);
  return ReadConfigText(text, path, notes);
}
