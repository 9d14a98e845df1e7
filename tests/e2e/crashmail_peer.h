// The crashmail tosser as a whole-run peer: a crashmail system in a
// directory of the sandbox that tosses the gateway's packets, and the
// stored messages it writes, read back by the record's offsets.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "harness.h"

namespace crashpeer {

// True when an executable of that name lies on the PATH.
inline bool OnPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + prog).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace crashpeer

// Skips the test where crashmail is not installed (fails under CI).
#define REQUIRE_CRASHMAIL()                                                               \
  do {                                                                                    \
    if (!crashpeer::OnPath("crashmail") || !crashpeer::OnPath("crashwrite"))               \
      SKIP_OR_FAIL_IN_CI("crashmail/crashwrite not installed (apt-get install crashmail)"); \
  } while (0)

namespace crashpeer {

// A stored message as a tosser keeps it, read by the record's offsets.
struct Stored {
  std::string From, To, Subj, Date;
  uint16_t DestNode = 0, OrigNode = 0, OrigNet = 0, DestNet = 0;
  uint16_t DestZone = 0, OrigZone = 0, DestPoint = 0, OrigPoint = 0, Attr = 0;
  std::string Text;  // up to, not including, the NUL that ends it
};

// A text field of a stored message, up to its first NUL.
inline std::string FieldAt(const std::string& b, size_t at, size_t width) {
  std::string f = b.substr(at, width);
  size_t nul = f.find('\0');
  return nul == std::string::npos ? f : f.substr(0, nul);
}

// A stored message file taken apart.
inline Stored ParseStored(const std::string& b) {
  Stored s;
  if (b.size() < 190) {
    ADD_FAILURE() << "stored message of " << b.size() << " bytes";
    return s;
  }
  s.From = FieldAt(b, 0, 36);
  s.To = FieldAt(b, 36, 36);
  s.Subj = FieldAt(b, 72, 72);
  s.Date = FieldAt(b, 144, 20);
  s.DestNode = WordAt(b, 166);
  s.OrigNode = WordAt(b, 168);
  s.OrigNet = WordAt(b, 172);
  s.DestNet = WordAt(b, 174);
  s.DestZone = WordAt(b, 176);
  s.OrigZone = WordAt(b, 178);
  s.DestPoint = WordAt(b, 180);
  s.OrigPoint = WordAt(b, 182);
  s.Attr = WordAt(b, 186);
  size_t nul = b.find('\0', 190);
  EXPECT_NE(nul, std::string::npos) << "text without its NUL";
  s.Text = b.substr(190, nul == std::string::npos ? std::string::npos : nul - 190);
  return s;
}

// zone:net/node.point of an address and of a stored message's two ends.
inline std::string Addr(uint16_t z, uint16_t n, uint16_t f, uint16_t p) {
  return std::to_string(z) + ":" + std::to_string(n) + "/" + std::to_string(f) + "." +
         std::to_string(p);
}
inline std::string OrigOf(const Stored& s) {
  return Addr(s.OrigZone, s.OrigNet, s.OrigNode, s.OrigPoint);
}
inline std::string DestOf(const Stored& s) {
  return Addr(s.DestZone, s.DestNet, s.DestNode, s.DestPoint);
}

// The gateway's Via line as it ends an arrived text: main address 2:250/123.0,
// the date of a run that starts at 22 Dec 2026 14:03:27 (the seconds may
// have moved on).
inline void ExpectViaEnds(const std::string& text, const std::string& body) {
  const std::string head = "\r\x01Via NMGATE v0.82\xE1  2:250/123.0 on 22 Dec 26  14:03:";
  ASSERT_EQ(text.size(), body.size() + head.size() + 4) << "text of " << text.size() << " bytes";
  EXPECT_TRUE(text.compare(0, body.size(), body) == 0) << "text body differs";
  EXPECT_EQ(text.substr(body.size(), head.size()), head);
  std::string tail = text.substr(body.size() + head.size());
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(tail[0])) &&
              isdigit(static_cast<unsigned char>(tail[1])))
      << tail;
  EXPECT_EQ(tail.substr(2), "\n\r");
}

// One crashmail system in a directory of the sandbox: inbound, a *.msg
// netmail area (its own, or one given), a BAD area, and its log.
class Tosser {
 public:
  Tosser(const Sandbox& box, const std::string& rel, const std::string& aka,
         const std::vector<std::string>& extra, std::string netDir = "")
      : box_(box), rel_(rel), net_(netDir.empty() ? box.Path(rel + "/net") : netDir) {
    box.MakeDir(rel);
    for (const char* d : {"inb", "net", "bad", "outb", "tmp"}) box.MakeDir(rel + "/" + d);
    const std::string dir = box.Path(rel);
    std::string p;
    auto line = [&](const std::string& s) { p += s + "\n"; };
    line("SYSOP \"Test Sysop\"");
    line("LOGFILE \"" + dir + "/crashmail.log\"");
    line("LOGLEVEL 5");
    line("DUPEFILE \"" + dir + "/dupes\" 200");
    line("DUPEMODE IGNORE");
    line("INBOUND \"" + dir + "/inb\"");
    line("OUTBOUND \"" + dir + "/outb\"");
    line("TEMPDIR \"" + dir + "/tmp\"");
    line("CREATEPKTDIR \"" + dir + "/tmp\"");
    line("PACKETDIR \"" + dir + "/outb\"");
    line("STATSFILE \"" + dir + "/stats\"");
    // Netmail for other systems is imported rather than routed, and
    // kludge-only netmail is kept.
    line("NOROUTE");
    line("IMPORTEMPTYNETMAIL");
    line("MSG_HIGHWATER");
    for (const std::string& e : extra) line(e);
    line("AKA " + aka);
    line("NETMAIL \"NETMAIL\" " + aka + " MSG \"" + net_ + "\"");
    line("AREA \"BAD\" " + aka + " MSG \"" + dir + "/bad\"");
    box.Write(rel + "/prefs", p);
  }

  // Puts the packets into the inbound directory under the given names and
  // tosses them; the result is what this run added to crashmail's log.
  std::string Toss(const std::vector<std::pair<std::string, std::string>>& packets) const {
    for (const auto& [name, bytes] : packets) box_.Write(rel_ + "/inb/" + name, bytes);
    const std::string before = box_.Read(rel_ + "/crashmail.log");
    Crashmail("TOSS");
    return box_.Read(rel_ + "/crashmail.log").substr(before.size());
  }

  // Runs crashmail's scan of its areas, which writes the high-water mark
  // 1.msg into a *.msg netmail area.
  void Scan() const { Crashmail("SCAN"); }

  // The inbound directory's names after a toss (*.bad for rejected packets).
  std::vector<std::string> Inbound() const { return box_.List(rel_ + "/inb"); }

  // The messages of the netmail area by number, crashmail's 1.msg (its
  // high-water mark) left out.
  std::map<int, Stored> Netmail() const {
    std::map<int, Stored> msgs;
    std::string rel = net_.substr(box_.Path().size() + 1);
    for (const std::string& n : box_.List(rel)) {
      if (n.size() < 5 || n.substr(n.size() - 4) != ".msg") continue;
      int num = std::atoi(n.c_str());
      if (num > 1) msgs[num] = ParseStored(box_.Read(rel + "/" + n));
    }
    return msgs;
  }

 private:
  // Runs crashmail in its directory with one command; what it shows goes
  // to console.txt there.
  void Crashmail(const std::string& command) const {
    LaunchOptions opt;
    opt.Program = "crashmail";
    opt.Args = {"SETTINGS", box_.Path(rel_ + "/prefs"), command};
    opt.Cwd = box_.Path(rel_);
    opt.MergeErrors = true;
    RunResult r = Launch(opt);
    box_.Write(rel_ + "/console.txt", box_.Read(rel_ + "/console.txt") + r.Console);
    EXPECT_EQ(r.ExitCode, 0) << "crashmail " << command << ":\n" << r.Console;
  }

  const Sandbox& box_;
  std::string rel_, net_;
};

// A toss log without a complaint: no rejected packet, no wrong password,
// no lost or bad message, no error.
inline void ExpectCleanToss(const std::string& log) {
  for (const std::string& l : ConsoleLines(log)) {
    if (l.empty()) continue;
    EXPECT_NE(l[0], '!') << l;
    for (const char* word : {"Wrong password", "lost", ".bad", "rror", "Unable", "Killed"})
      EXPECT_EQ(l.find(word), std::string::npos) << l;
    if (l.find("Bad messages:") != std::string::npos) {
      EXPECT_NE(l.find("Bad messages:      0   Duplicate messages:      0"), std::string::npos)
          << l;
    }
  }
}

// The single packet of an outbound directory (its other files ignored).
inline std::string PacketIn(const Sandbox& box, const std::string& rel,
                            std::string* name = nullptr) {
  std::string found;
  for (const std::string& n : box.List(rel))
    if (n.size() == 12 && n.substr(8) == ".PKT") {
      EXPECT_TRUE(found.empty()) << "second packet " << n << " in " << rel;
      found = n;
    }
  EXPECT_FALSE(found.empty()) << "no packet in " << rel;
  if (name) *name = found;
  return found.empty() ? "" : box.Read(rel + "/" + found);
}

// The three systems that the tossing tests feed, each through an outbound
// directory of its own: an uplink, a feed in zone 1 that takes its zone by
// a rule, and a point of this system.
const std::vector<std::string> ThreeOuts = {"out", "out2", "out3"};
const std::vector<std::string> ThreeAkas = {"2:250/99.0", "1:100/5.0", "2:250/123.7"};

// The configuration for those three systems, with keywords added to the
// uplink's and the zone feed's blocks; makes the outbound directories and
// files/NOTES.TXT, a file to attach.
inline ConfigParts ThreeSystems(Sandbox& box, std::vector<std::string> uplinkExtra,
                                const std::vector<std::string>& zoneExtra) {
  for (const char* d : {"out2", "out3", "files"}) box.MakeDir(d);
  box.Write("files/NOTES.TXT", "notes for the point\n");
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds[0].Extra = std::move(uplinkExtra);
  std::vector<std::string> zone = {"ROUTE-FOR 1:ALL"};
  zone.insert(zone.end(), zoneExtra.begin(), zoneExtra.end());
  cfg.Feeds.push_back(FeedCfg{ThreeAkas[1], "", box.Path(ThreeOuts[1]), zone});
  cfg.Feeds.push_back(FeedCfg{ThreeAkas[2], "2:250/123.0", box.Path(ThreeOuts[2]), {}});
  return cfg;
}

}  // namespace crashpeer
