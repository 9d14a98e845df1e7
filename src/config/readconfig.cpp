// Configuration file reading.
#include "config/readconfig.h"

#include <cerrno>
#include <fcntl.h>

#include "config/feeds.h"
#include "config/routes.h"
#include "config/settings.h"
#include "fidonet/names.h"
#include "kit/strings.h"
#include "misc/address.h"
#include "misc/program.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"
#include "platform/file.h"

std::string ConfigPath() {
  if (!ConfigFName.empty() && ConfigFName[0] == '/') return ConfigFName;
  return DefaultPath + ConfigFName;
}

namespace {

// Which required items have been seen.
struct Seen {
  bool Sysop = false, Address = false, Log = false, NetMail = false, FTPOut = false,
       FTPIn = false, FTPFeed = false;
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
  if (a.find('.') != std::string::npos) {
    point = AddressPart(GetPoint(a), line);
  } else {
    point = 0;
    ConsoleLine(warning);
  }
}

bool NameTaken(const std::string& name, int idx) {
  for (int j = 1; j < idx; ++j)
    if (!AddressRec[j].TmpPktFN.empty() && AddressRec[j].TmpPktFN == name) return true;
  return false;
}

}  // namespace

std::string TempPacketName(int idx) {
  const FeedRec& f = AddressRec[idx];
  std::string name = QName('T', f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint).substr(2, 13);
  if (!NameTaken(name, idx)) return name;
  name.assign(1, 'P');
  name += base36(f.FTPNet);
  name += base36(f.FTPNode);
  name += '.';
  name += base36(f.FTPPoint);
  for (uint32_t k = 1; NameTaken(name, idx); ++k) {
    // Still taken (the same net, node and point in another zone, or the
    // same address twice): eight base-36 digits of a hash of the address.
    uint32_t h = 2166136261u;
    for (uint32_t v : {uint32_t(f.FTPZone), uint32_t(f.FTPNet), uint32_t(f.FTPNode),
                       uint32_t(f.FTPPoint), k}) {
      for (int b = 0; b < 4; ++b) {
        h ^= (v >> (8 * b)) & 0xFF;
        h *= 16777619u;
      }
    }
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    name.clear();
    for (int i = 0; i < 8; ++i, h /= 36) name.insert(name.begin(), digits[h % 36]);
    name += '.';
    name += base36(f.FTPPoint);
  }
  return name;
}

void ReadConfigText(std::string_view text, const std::string& shownPath) {
  Seen seen;
  int feed = 1;
  bool FeedBegin = false;
  AddressRec[1] = FeedRec{};

  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string line(text.substr(pos, eol == std::string_view::npos ? std::string_view::npos
                                                                    : eol - pos));
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    for (char& c : line)
      if (c == '\t') c = ' ';

    const std::string key = UpCaseStr(WordStr(line, 1));
    if (key.empty()) continue;
    FeedRec& f = AddressRec[feed <= MAXFEEDS ? feed : MAXFEEDS];

    if (key == "SYSOP") {
      SysopName = Value(line, 2, 2);
      seen.Sysop = true;
    } else if (key == "NODE" || key == "ADDRESS") {
      ReadAddress(Value(line, 2), "Full 4D FidoNet Address not supplied! Assuming Point = 0.",
                  line, Zone, Net, Node, Point);
      seen.Address = true;
    } else if (key == "LOGFILE") {
      LogFName = Value(line, 2);
      seen.Log = true;
    } else if (key == "NETDIR") {
      NetPath = TrimPath(Value(line, 2));
      seen.NetMail = true;
    } else if (key == "BEGIN") {
      if (FeedBegin) {
        ConsoleLine("Error: BEGIN out of sequence! Nested BEGINs not allowed!!");
        Terminate(245);
      }
      if (feed > MAXFEEDS) Refuse("More than 50 feed blocks", line);
      f = FeedRec{};
      FeedBegin = true;
    } else if (key == "END") {
      if (!FeedBegin) {
        ConsoleLine("Error: END out of sequence! Can't END before BEGIN!!");
        Terminate(245);
      }
      FeedBegin = false;
      ++feed;
      if (feed <= MAXFEEDS) AddressRec[feed] = FeedRec{};
    } else if (key == "FTPIN") {
      const std::string path = TrimPath(Value(line, 2));
      if (FeedBegin)
        f.FTPInPath = path.substr(0, 242);
      else
        FTPInPath = path;
      seen.FTPIn = true;
    } else if (!FeedBegin) {
      continue;  // the remaining keywords act only inside a feed block
    } else if (key == "IGNORE_DIR") {
      f.Ignore_DIR = true;
    } else if (key == "SEND_CRASH") {
      f.Send_Crash = true;
    } else if (key == "SEND_IMM") {
      f.Send_IMM = true;
    } else if (key == "FTPFEED") {
      ReadAddress(Value(line, 2),
                  "Full 4D FidoNet FTP Feed Address not supplied! Assuming Point = 0.", line,
                  f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
      bool using_ = false;
      for (int w = 2, n = WordCnt(line); w <= n; ++w) {
        const std::string word = UpCaseStr(WordStr(line, w));
        if (word == "USING" || word == "USE_AKA") using_ = true;
      }
      if (using_) {
        ReadAddress(Value(line, 4),
                    "Full 4D FidoNet USING Address not supplied! Assuming Point = 0.", line,
                    f.Zone, f.Net, f.Node, f.Point);
      } else {
        f.Zone = Zone;
        f.Net = Net;
        f.Node = Node;
        f.Point = Point;
      }
      f.TmpPktFN = TempPacketName(feed);
      f.Defined = true;
      seen.FTPFeed = true;
    } else if (key == "PASSWORD") {
      f.PktPassword = First(8, Value(line, 2));
    } else if (key == "FTPOUT") {
      f.FTPOutPath = TrimPath(Value(line, 2)).substr(0, 242);
      f.Defined = true;
      seen.FTPOut = true;
    } else if (key == "NOKFS") {
      f.NoKFS = true;
    } else if (key == "NOTFS") {
      f.NoTFS = true;
    } else if (key == "ROUTE-FOR" || key == "EXCEPT") {
      AddRouteLine(f.Rules, line, Zone, Net);
    }
  }

  if (!(seen.Sysop && seen.Address && seen.Log && seen.NetMail && seen.FTPOut && seen.FTPIn &&
        seen.FTPFeed)) {
    ConsoleLine();
    ConsoleLine("Error: Configuration file missing information!");
    ConsoleLine(" Used: " + shownPath);
    ConsoleLine("       Please consult the documentation for help on making it complete.");
    Terminate(254);
  }
}

void ReadConfig() {
  const std::string path = ConfigPath();
  // Non-blocking, so that a FIFO given as the file never hangs the run.
  FileHandle f = TryOpen(path, O_RDONLY | O_NONBLOCK);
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
    if (n < sizeof block) break;
  }
  f.Close();
  // A DOS end-of-file mark ends the text.
  size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);
  ReadConfigText(text, path);
}
