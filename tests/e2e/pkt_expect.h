// Expected packet bytes for whole-run tests, written out from the record
// layouts (never from the program's own packet code), and small helpers
// shared by the whole-run test files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// The moment every run starts at, unless a test says otherwise.
inline const std::string kStart = "2026-12-22 14:03:27";

// A byte string from a literal that may hold NUL bytes.
template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

inline std::string Le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

struct Addr {
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;
};

// A second field that SettleClock has replaced: the clock runs, so the
// creation second of the header may be 27, 28 or 29.
constexpr uint16_t kAnySecond = 0xFFFF;

// The 58-byte header of a packet made on 22 Dec 2026 at 14:03, from this
// system's address towards the feed (orig) to the feed's own address (dest).
inline std::string PktHeaderBytes(Addr orig, Addr dest, const std::string& password = "") {
  std::string h;
  h += Le16(orig.Node) + Le16(dest.Node);
  h += Le16(2026) + Le16(11) + Le16(22) + Le16(14) + Le16(3) + Le16(kAnySecond);
  h += Le16(9600) + Le16(2) + Le16(orig.Net) + Le16(dest.Net);
  h += B("\xE7\x00");
  std::string pw = password.substr(0, 8);
  pw.resize(8, '\0');
  h += pw;
  h += std::string(8, '\0');  // both QM zones, aux net, capability copy
  h += B("\x03\x52");         // product code high byte, revision 82
  h += std::string(2, '\0');  // capability word
  h += Le16(orig.Zone) + Le16(dest.Zone) + Le16(orig.Point) + Le16(dest.Point);
  h += std::string(4, '\0');
  return h;
}

// A fixed-width field as a packed message carries it: the text up to its
// first NUL, and at most width - 1 bytes of it.
inline std::string PackedText(const std::string& value, size_t width) {
  std::string t = value.substr(0, width);
  size_t nul = t.find('\0');
  if (nul != std::string::npos) t.resize(nul);
  if (t.size() > width - 1) t.resize(width - 1);
  return t + std::string(1, '\0');
}

// The date field as a packed message carries it: always 19 characters, a
// shorter date padded with blanks, then the NUL.
inline std::string PackedDate(const std::string& value) {
  std::string t = PackedText(value, 20);
  t.pop_back();
  t.resize(19, ' ');
  return t + std::string(1, '\0');
}

// The packed message header of a stored message.
inline std::string PackedHead(const StoredMsg& m) {
  std::string p = Le16(2) + Le16(m.Orig_Node) + Le16(m.Dest_Node) + Le16(m.Orig_Net) +
                  Le16(m.Dest_Net) + Le16(m.Attrib) + Le16(m.Cost);
  p += PackedDate(m.Date) + PackedText(m.WhoTo, 36) + PackedText(m.WhoFrom, 36) +
       PackedText(m.Subj, 72);
  return p;
}

// The Via line of the primary address 2:250/123.0; its last seconds digit
// is 'X' (see SettleClock).
inline std::string Via() {
  return B("\r\001Via NMGATE v0.82\xE1  2:250/123.0 on 22 Dec 26  14:03:2X\n\r\0");
}

// Replaces what the running clock may vary in a packet: the header's second
// (27 to 29 becomes kAnySecond) and the last seconds digit of each Via line's
// stamp ('7' to '9' becomes 'X'). Anything else stays, so a wrong time still
// shows as a difference.
inline std::string SettleClock(std::string pkt) {
  if (pkt.size() >= 58) {
    uint16_t s = WordAt(pkt, 14);
    if (s >= 27 && s <= 29) pkt.replace(14, 2, Le16(kAnySecond));
  }
  const std::string stamp = "on 22 Dec 26  14:03:2";
  for (size_t at = pkt.find(stamp); at != std::string::npos; at = pkt.find(stamp, at + 1)) {
    size_t d = at + stamp.size();
    if (d + 2 < pkt.size() && pkt[d] >= '7' && pkt[d] <= '9' && pkt[d + 1] == '\n' &&
        pkt[d + 2] == '\r')
      pkt[d] = 'X';
  }
  return pkt;
}

// Compares byte strings and reports the first difference with its
// neighbourhood (the whole strings can be megabytes).
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto around = [i](const std::string& s) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (size_t k = i < 8 ? 0 : i - 8; k < s.size() && k < i + 16; ++k) {
      unsigned char c = static_cast<unsigned char>(s[k]);
      out += hex[c >> 4];
      out += hex[c & 15];
      out += k + 1 == i ? '|' : ' ';
    }
    return out;
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " (actual) and " << expected.size()
         << " (expected); first difference at offset " << i << "\n  actual:   " << around(actual)
         << "\n  expected: " << around(expected);
}

// A log line taken apart into its entry mark and its text.
using Entry = std::pair<char, std::string>;

inline std::vector<Entry> LogEntries(const std::string& logText) {
  std::vector<Entry> out;
  std::vector<std::string> lines = LogLines(logText);
  std::vector<std::string> texts = LogTexts(logText);
  for (size_t i = 0; i < lines.size(); ++i)
    out.emplace_back(lines[i].empty() ? ' ' : lines[i][0], texts[i]);
  return out;
}

// The last n elements of a list (all of it when it is shorter).
template <typename T>
std::vector<T> Tail(const std::vector<T>& v, size_t n) {
  return std::vector<T>(v.size() > n ? v.end() - static_cast<long>(n) : v.begin(), v.end());
}

// The elements of a list from the first one equal to `from` to its end.
template <typename T>
std::vector<T> From(const std::vector<T>& v, const T& from) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == from) return std::vector<T>(v.begin() + static_cast<long>(i), v.end());
  return {};
}

inline bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

// A feed block with its own outbound directory inside the sandbox.
inline FeedCfg Feed(const Sandbox& box, const std::string& address, const std::string& outRel,
                    std::vector<std::string> extra = {}) {
  FeedCfg f;
  f.FtpFeed = address;
  f.FtpOut = box.Path(outRel);
  f.Extra = std::move(extra);
  return f;
}

// The configuration of a sandbox with the given feeds, written to
// cfg/NMGATE.CFG.
inline void WriteConfig(const Sandbox& box, const std::vector<FeedCfg>& feeds) {
  ConfigParts c = DefaultConfig(box);
  c.Feeds = feeds;
  box.Write("cfg/NMGATE.CFG", ConfigText(c));
}

// A run with the sandbox's configuration and further options.
inline RunResult RunGate(const Sandbox& box, std::vector<std::string> args = {},
                         const std::string& start = kStart) {
  args.insert(args.begin(), "-P" + box.Path("cfg"));
  return box.Run(args, "cwd", start);
}

// The one packet in an outbound directory (its name through `name`).
inline std::string OnlyPacket(const Sandbox& box, const std::string& dir = "out",
                              std::string* name = nullptr) {
  std::vector<std::string> names = box.List(dir);
  EXPECT_EQ(names.size(), 1u) << dir << " holds " << names.size() << " entries";
  if (names.size() != 1) return "";
  if (name) *name = names[0];
  return box.Read(dir + "/" + names[0]);
}

}  // namespace e2e
