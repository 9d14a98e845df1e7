// Whole runs that export messages: the packet bytes, the rewritten or
// erased stored message, and the lines of the result.
#include <gtest/gtest.h>

#include <ostream>

#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

// The hex escape ends at the blank after it, since a blank is no hex digit, so the string is one
// 0x10 byte between two blanks.
const std::string kArrow = " \x10 ";

// The expected packet of the default feed 2:250/99.0 (no password, this
// system's primary address 2:250/123.0 as origin).
std::string DefaultFeedPacket(const std::string& messages) {
  // Origin comes first and destination second. The messages are joined in unchanged, so callers
  // pass them already packed and in packet order.
  return PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + messages + B("\0\0");
}

// Message 12, zone 0 in its header, to the feed's own address 2:250/99.0;
// the feed presents this system as 1:100/5.7 and has a password.
TEST(Export, OneMessageTravelsIntoAPlacedPacket) {
  Sandbox box;
  // The 1:100/5.7 address must show up in the packet header alone: the expected message header and
  // Via line below still carry 250/123. A change that lets it leak into the messages fails the
  // byte comparison.
  WriteConfig(box, {Feed(box, "2:250/99.0 USING 1:100/5.7", "out", {"PASSWORD LongerThan8"})});
  StoredMsg m;
  m.Attrib = 0x0101;  // private, local
  m.Cost = 7;
  m.Text = "Hello there.\rSecond line.\r";
  const std::string stored = MsgBytes(m);
  box.Write("net/12.MSG", stored);

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;

  std::string name;
  std::string pkt = OnlyPacket(box, "out", &name);
  // The packet header, the packed message header, the text without its
  // NUL, the Via line and the terminator.
  const std::string expected =
      B("\x05\x00"             // origin node: the AKA's 5
        "\x63\x00"             // destination node 99
        "\xEA\x07"             // 2026
        "\x0B\x00"             // December, counted from 0
        "\x16\x00"             // 22nd
        "\x0E\x00"             // 14 h
        "\x03\x00"             // 3 min
        "\xFF\xFF"             // the running second (see SettleClock)
        "\x80\x25"             // 9600 baud
        "\x02\x00"             // packet type 2
        "\x64\x00"             // origin net 100
        "\xFA\x00"             // destination net 250
        "\xE7\x00"             // product code low byte, revision major 0
        "LongerTh"             // the password's first 8 characters
        "\x00\x00\x00\x00"     // the two QM zones
        "\x00\x00\x00\x00"     // auxiliary net, capability copy
        "\x03\x52"             // product code high byte, revision minor 82
        "\x00\x00"             // capability word
        "\x01\x00"             // origin zone 1
        "\x02\x00"             // destination zone 2
        "\x07\x00"             // origin point 7
        "\x00\x00"             // destination point 0
        "\x00\x00\x00\x00") +  // product data
      B("\x02\x00"             // message type 2
        "\x7B\x00"             // origin node 123
        "\x63\x00"             // destination node 99
        "\xFA\x00"             // origin net 250
        "\xFA\x00"             // destination net 250
        "\x01\x01"             // attributes: private, local
        "\x07\x00"             // cost 7
        "22 Dec 26  13:00:00\0"
        "Jane Roe\0"
        "John Doe\0"
        "Hello\0") +
      B("Hello there.\rSecond line.\r") +
      B("\r\001Via NMGATE v0.82\xE1  2:250/123.0 on 22 Dec 26  14:03:2X\n\r\0") +
      B("\0\0");  // packet terminator
  // The expected bytes hold FF FF for the second in the header and 2X in the Via line, so a run
  // that takes a moment longer still compares equal while all other bytes stay exact.
  EXPECT_TRUE(SameBytes(SettleClock(pkt), expected));

  // The name comes from the clock: day 22, 14:03, the tens of 2x seconds,
  // one digit of the hundredths.
  ASSERT_EQ(name.size(), 12u);
  EXPECT_EQ(name.substr(0, 7), "2214032");
  EXPECT_TRUE(name[7] >= '0' && name[7] <= '9') << name;
  EXPECT_EQ(name.substr(8), ".PKT");
  EXPECT_TRUE(box.List("cwd").empty()) << "the temporary packet is left over";

  // The header is written back with the sent bit and the completed zones.
  StoredMsg sent = m;
  // 0x0101 with the sent bit 0x0008 added gives 0x0109. The private and local bits must survive
  // the write.
  sent.Attrib = 0x0109;
  sent.Dest_Zone = 2;
  sent.Orig_Zone = 2;
  // Compares the whole file, so a rewrite that touches the text or some other header field fails
  // too.
  EXPECT_TRUE(SameBytes(box.Read("net/12.MSG"), MsgBytes(sent)));

  const std::string outPath = box.Path("out") + "/" + name;
  // Taking the last four entries also proves that nothing is logged after the placed packet. The
  // size is that of the packet above: 58 bytes of packet header, 58 of packed message header and
  // its strings, 26 of text, 58 of Via line with its NUL and 2 of terminator make 202.
  EXPECT_EQ(Tail(LogEntries(box.Read("cfg/gate.log")), 4),
            (std::vector<Entry>{
                {':', "Message #12 2:250/123.0" + kArrow + "2:250/99.0 : SENT "},
                {' ', "           From: John Doe" + kArrow + "To: Jane Roe"},
                {'+', "Processing temporary packets"},
                {'*', "  Outbound Packet: " + outPath + "; 202b"},
            }));
  std::vector<std::string> console = ConsoleLines(r.Console);
  // The console is compared through to its end, the final empty line included. Its packet line has
  // six blanks after the star where the log text has two, so the two lists can't share one
  // expectation.
  EXPECT_EQ(From(console, ": Message #12 2:250/123.0" + kArrow + "2:250/99.0 : SENT "),
            (std::vector<std::string>{
                ": Message #12 2:250/123.0" + kArrow + "2:250/99.0 : SENT ",
                "           From: John Doe" + kArrow + "To: Jane Roe",
                "+ Processing temporary packets",
                "*      Outbound Packet: " + outPath + "; 202b",
                "",
            }));
  EXPECT_FALSE(Contains(box.Read("cfg/gate.log"), "Mail processing complete"));
}

// One kill-sent message and how its lines should look. DestNode and Routed must agree: node 99 is
// the feed itself, while another node reaches it by the route and gets the (R) and via marks.
struct KillCase {
  const char* Name;
  const char* File;
  const char* Number4;  // the number as the lines show it
  uint16_t DestNode;
  bool Routed;
};

// A case prints as its name in test output.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.Name; }

class KillSent : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillSent, ErasesTheMessageAndWritesTheKillLines) {
  const KillCase& c = GetParam();
  Sandbox box;
  // The route pattern also covers the feed's own node 99, yet the direct cases expect no (R) mark.
  // So a message to the feed's own address has to count as direct even when a route matches it.
  WriteConfig(box, {Feed(box, "2:250/99.0", "out", {"ROUTE-FOR 2:250/ALL"})});
  StoredMsg m;
  m.Dest_Node = c.DestNode;
  m.Attrib = 0x0180;  // kill-sent, local
  box.Write(std::string("net/") + c.File, MsgBytes(m));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_FALSE(box.Exists(std::string("net/") + c.File));
  // The packed header is built from m, so a routed message keeps its final node 55 inside a packet
  // whose own header is addressed to node 99.
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box, "out")),
                        DefaultFeedPacket(PackedHead(m) + m.Text + Via())));

  const std::string dest = "2:250/" + std::to_string(c.DestNode) + ".0";
  // KILLED ends the line with no blank after it, whereas the SENT lines in the other tests end in
  // one. The number is padded to four characters here, and SENT lines show it bare.
  const std::string head =
      std::string("Message #") + c.Number4 + " 2:250/123.0" + kArrow + dest + " : KILLED";
  const std::string names = "From: John Doe" + kArrow + "To: Jane Roe";
  const std::string via = " (via: 2:250/99.0)";
  std::vector<Entry> log = From(LogEntries(box.Read("cfg/gate.log")), Entry{':', head});
  // Guards the read of log[1]. A missing KILLED line stops here and prints the log instead of
  // reading past the end.
  ASSERT_GE(log.size(), 2u) << box.Read("cfg/gate.log");
  EXPECT_EQ(log[1], (c.Routed ? Entry{' ', "  (R)      " + names + via}
                              : Entry{' ', "           " + names}));
  std::vector<std::string> console = From(ConsoleLines(r.Console), ": " + head);
  ASSERT_GE(console.size(), 2u) << r.Console;
  // The lead before the names is 12 characters on the console and 11 in the log, with or without
  // (R), so the names stay in one column within each output.
  EXPECT_EQ(console[1], c.Routed ? "    (R)     " + names + via : "            " + names);
}

// Direct and Routed share the file name, so their lines differ by destination and route alone. The
// five-digit case shows that the padding to four characters never cuts a longer number.
INSTANTIATE_TEST_SUITE_P(Lines, KillSent,
                         ::testing::Values(KillCase{"Direct", "7.MSG", "   7", 99, false},
                                           KillCase{"Routed", "7.MSG", "   7", 55, true},
                                           KillCase{"FiveDigitNumberWhole", "12345.MSG", "12345",
                                                    99, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A routed message's SENT names line says which feed carried it, as the
// KILLED line does; a direct one stays as it was.
TEST(SentLine, ARoutedMessageNamesItsFeed) {
  Sandbox box;
  // The route covers net 251 and the feed is in net 250, so message 1 can travel by the route and
  // message 2 goes direct in the same run.
  WriteConfig(box, {Feed(box, "2:250/99.0", "out", {"ROUTE-FOR 2:251/ALL"})});
  StoredMsg routed;
  routed.Dest_Net = 251;
  routed.Dest_Node = 7;
  box.Write("net/1.MSG", MsgBytes(routed));
  // A default StoredMsg is addressed to 2:250/99.0, the feed itself, as the heading expected for
  // message 2 shows.
  box.Write("net/2.MSG", MsgBytes(StoredMsg{}));
  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  const std::string names = "From: John Doe" + kArrow + "To: Jane Roe";
  const std::vector<Entry> log = LogEntries(box.Read("cfg/gate.log"));
  std::vector<Entry> one =
      From(log, Entry{':', "Message #1 2:250/123.0" + kArrow + "2:251/7.0 : SENT "});
  ASSERT_GE(one.size(), 2u) << box.Read("cfg/gate.log");
  EXPECT_EQ(one[1], (Entry{' ', "  (R)      " + names + " (via: 2:250/99.0)"}));
  std::vector<Entry> two =
      From(log, Entry{':', "Message #2 2:250/123.0" + kArrow + "2:250/99.0 : SENT "});
  ASSERT_GE(two.size(), 2u);
  EXPECT_EQ(two[1], (Entry{' ', "           " + names}));
  std::vector<std::string> console =
      From(ConsoleLines(r.Console), ": Message #1 2:250/123.0" + kArrow + "2:251/7.0 : SENT ");
  ASSERT_GE(console.size(), 2u) << r.Console;
  EXPECT_EQ(console[1], "    (R)     " + names + " (via: 2:250/99.0)");
}

// Header values and kludges as stored, then the addresses wanted after completion. FeedAddress is
// the completed destination in each case, so a wrongly completed zone or point finds no feed and
// the message isn't exported.
struct KludgeCase {
  const char* Name;
  const char* FeedAddress;
  // Destination comes before origin, for zones and then for points. The Want fields keep the same
  // order, which the positional initializers in the table depend on.
  uint16_t DestZone, OrigZone, DestPoint, OrigPoint;  // in the stored header
  std::string Text;
  uint16_t WantDestZone, WantOrigZone, WantDestPoint, WantOrigPoint;
};

// A case prints as its name in test output.
void PrintTo(const KludgeCase& c, std::ostream* os) { *os << c.Name; }

class Kludges : public ::testing::TestWithParam<KludgeCase> {};

TEST_P(Kludges, CompleteTheAddressesThatAreMatchedLoggedAndWrittenBack) {
  const KludgeCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, c.FeedAddress, "out")});
  StoredMsg m;
  m.Dest_Zone = c.DestZone;
  m.Orig_Zone = c.OrigZone;
  m.Dest_Point = c.DestPoint;
  m.Orig_Point = c.OrigPoint;
  // The kludges go in front of a body line, so a case with empty Text still has a message text.
  m.Text = c.Text + "Body.\r";
  box.Write("net/1.MSG", MsgBytes(m));

  RunResult r = RunGate(box);
  // Stops here when the completed address did not match the feed, since the checks below would
  // then only repeat that failure.
  ASSERT_EQ(r.ExitCode, 0) << "not exported to " << c.FeedAddress << "\n" << r.Console;

  StoredMsg sent = m;
  // The bit is added to the default attributes. The text stays that of m, so the kludge lines must
  // come back from the run unaltered.
  sent.Attrib |= 0x0008;
  sent.Dest_Zone = c.WantDestZone;
  sent.Orig_Zone = c.WantOrigZone;
  sent.Dest_Point = c.WantDestPoint;
  sent.Orig_Point = c.WantOrigPoint;
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), MsgBytes(sent)));

  auto addr = [](uint16_t z, uint16_t net, uint16_t node, uint16_t p) {
    return std::to_string(z) + ":" + std::to_string(net) + "/" + std::to_string(node) + "." +
           std::to_string(p);
  };
  // The heading has to show completed values and not stored ones. In PointsComeFromKludges the
  // header holds points 5 and 6, but the line reads 2:250/123.4 to 2:250/99.3.
  const std::string head = "Message #1 " + addr(c.WantOrigZone, 250, 123, c.WantOrigPoint) +
                           kArrow + addr(c.WantDestZone, 250, 99, c.WantDestPoint) + " : SENT ";
  EXPECT_FALSE(From(LogEntries(box.Read("cfg/gate.log")), Entry{':', head}).empty())
      << "no line " << head << "\n"
      << box.Read("cfg/gate.log");
}

// Each zone is completed by itself: with header zones 1 and 0, the destination stays 1 and the
// origin takes 3 from INTL. The last two cases bracket the search window. 216 filler characters, a
// CR, 8 bytes of TOPT and 25 of INTL end at byte 250 and are found, while an INTL line starting at
// offset 255 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, Kludges,
    ::testing::Values(
        KludgeCase{"IntlFillsZeroZones", "2:250/99.0", 0, 0, 0, 0, "\001INTL 2:250/99 1:250/123\r",
                   2, 1, 0, 0},
        KludgeCase{"HeaderZoneKeptOverIntl", "1:250/99.0", 1, 0, 0, 0,
                   "\001INTL 2:250/99 3:250/123\r", 1, 3, 0, 0},
        KludgeCase{"Zones1001BecomeTheMainZone", "2:250/99.0", 1001, 1001, 0, 0, "", 2, 2, 0, 0},
        KludgeCase{"PointsComeFromKludges", "2:250/99.3", 0, 0, 5, 6, "\001TOPT 3\r\001FMPT 4\r", 2,
                   2, 3, 4},
        KludgeCase{"HeaderPointsWithoutKludgesBecomeZero", "2:250/99.0", 2, 2, 5, 6, "", 2, 2, 0,
                   0},
        KludgeCase{"IntlWithoutCtrlA", "3:250/99.0", 0, 0, 0, 0, "INTL 3:250/99 4:250/123\r", 3, 4,
                   0, 0},
        KludgeCase{"KludgesLateInTheWindow", "3:250/99.1", 0, 0, 0, 0,
                   std::string(216, 'x') + "\r\001TOPT 1\r\001INTL 3:250/99 4:250/123\r", 3, 4, 1,
                   0},
        KludgeCase{"IntlAfterTheWindowUnseen", "2:250/99.0", 0, 0, 0, 0,
                   std::string(254, 'x') + "\r\001INTL 3:250/99 4:250/123\r", 2, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The text is cut at its first NUL, and a text without one loses its last byte, whatever that byte
// is.
struct TrimCase {
  const char* Name;
  std::string Stored;  // the bytes after the header, as they are on disk
  std::string Packed;  // the text as the packet carries it
};

// A case prints as its name in test output.
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.Name; }

class TextEnd : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TextEnd, IsCutBeforeTheViaLine) {
  const TrimCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  StoredMsg m;
  m.Text = c.Stored;
  // Keeps the stored bytes exactly as the case gives them, so that cases without a closing NUL can
  // be written at all.
  m.NoNul = true;
  box.Write("net/1.MSG", MsgBytes(m));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // Via() brings its own leading CR, so the Via line starts on a fresh line even where the cut
  // took the text's last CR.
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box, "out")),
                        DefaultFeedPacket(PackedHead(m) + c.Packed + Via())));
}

std::string Chars(size_t n, char c) { return std::string(n, c); }
// The count constructor keeps the NULs in the string, whereas one taking a plain C string would
// stop at the first.
std::string Nuls(size_t n) { return std::string(n, '\0'); }

// The sizes gather around multiples of 16000, the chunk the names speak of. In
// Text16001NulsAcrossTheChunk the NULs fill offsets 15995 to 16000 and so cross the border. In
// Text20000NulsInsideAtTheChunk they fill 15998 to 16001, and the b's behind them must not reach
// the packet.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEnd,
    ::testing::Values(
        TrimCase{"HelloCrNul", B("Hello\r\0"), "Hello\r"},
        TrimCase{"ExtraNuls", B("Hello\r\0\0\0"), "Hello\r"},
        TrimCase{"NoNulLosesTheCr", "Hello\r", "Hello"},
        TrimCase{"NulInsideEndsTheText", B("Hel\0lo\r\0"), "Hel"},
        TrimCase{"EmptyText", B("\0"), ""}, TrimCase{"NoTextAtAll", "", ""},
        TrimCase{"Text15999", Chars(15998, 'a') + Nuls(1), Chars(15998, 'a')},
        TrimCase{"Text16000", Chars(15999, 'a') + Nuls(1), Chars(15999, 'a')},
        TrimCase{"Text16000WithoutNul", Chars(16000, 'a'), Chars(15999, 'a')},
        TrimCase{"Text16001NulsAcrossTheChunk", Chars(15995, 'a') + Nuls(6), Chars(15995, 'a')},
        TrimCase{"Text16001LastByteInSecondChunk", Chars(16000, 'a') + Nuls(1), Chars(16000, 'a')},
        TrimCase{"Text20000NulsInsideAtTheChunk",
                 Chars(15998, 'a') + Nuls(4) + Chars(3997, 'b') + Nuls(1),
                 Chars(15998, 'a')},
        TrimCase{"Text20000", Chars(19999, 'a') + Nuls(1), Chars(19999, 'a')},
        TrimCase{"Text32000", Chars(31990, 'c') + Nuls(10), Chars(31990, 'c')},
        TrimCase{"Text32000NulRunOverAWholeChunk", Chars(15990, 'c') + Nuls(16010),
                 Chars(15990, 'c')},
        TrimCase{"Text32000OnlyNuls", Nuls(32000), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Packed tells whether the notice's own text reaches the packet. Its mark or removal is expected
// either way.
struct ArcCase {
  const char* Name;
  std::string Sender;
  uint16_t Attrib;
  bool Packed;
};

// A case prints as its name in test output.
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.Name; }

class ArcmailNotice : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcmailNotice, IsNotPackedYetMarkedOrKilled) {
  const ArcCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  StoredMsg notice;
  notice.WhoFrom = c.Sender;
  notice.Attrib = c.Attrib;
  // An ordinary second message ensures there is a packet to inspect even when the notice is left
  // out, and shows that the run goes on after the notice.
  StoredMsg other;
  other.Text = "Second.\r";
  box.Write("net/1.MSG", MsgBytes(notice));
  box.Write("net/2.MSG", MsgBytes(other));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::string packed = PackedHead(other) + other.Text + Via();
  // The notice is 1.MSG and so comes before 2.MSG in the packet.
  if (c.Packed) packed = PackedHead(notice) + notice.Text + Via() + packed;
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box, "out")), DefaultFeedPacket(packed)));
  if (c.Attrib & 0x0080) {
    EXPECT_FALSE(box.Exists("net/1.MSG"));
  } else {
    // Offset 186 of the stored message is its attribute word. For 0x0100 the run must leave
    // 0x0108, also when the notice was not packed.
    EXPECT_EQ(WordAt(box.Read("net/1.MSG"), 186), c.Attrib | 0x0008);
  }
  EXPECT_EQ(WordAt(box.Read("net/2.MSG"), 186), 0x0108);
}

// The sender matches in any letter case but only as the whole name: a trailing blank makes it an
// ordinary message that is packed.
INSTANTIATE_TEST_SUITE_P(Senders, ArcmailNotice,
                         ::testing::Values(ArcCase{"UpperCase", "ARCMAIL", 0x0100, false},
                                           ArcCase{"LowerCaseKilled", "arcmail", 0x0180, false},
                                           ArcCase{"MixedCase", "ArcMail", 0x0100, false},
                                           ArcCase{"WithTrailingBlankIsPacked", "ARCMAIL ", 0x0100,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The parameter is the message's attribute word, so the same checks cover a message that would be
// marked and one that would be erased.
class TestMode : public ::testing::TestWithParam<uint16_t> {};

TEST_P(TestMode, PacksAndPlacesButLeavesTheMessage) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  StoredMsg m;
  m.Attrib = GetParam();
  const std::string stored = MsgBytes(m);
  box.Write("net/3.MSG", stored);

  RunResult r = RunGate(box, {"-T"});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // Not even the sent bit or completed zones may be written, and a kill-sent message must still
  // exist.
  EXPECT_TRUE(SameBytes(box.Read("net/3.MSG"), stored));
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box, "out")),
                        DefaultFeedPacket(PackedHead(m) + m.Text + Via())));
  EXPECT_TRUE(box.List("cwd").empty());
  const std::string result = (m.Attrib & 0x0080) ? " : KILLED" : " : SENT ";
  // The result lines read as in a real run, including the number padded to four characters for
  // KILLED and bare for SENT.
  const std::string line = std::string(": Message #") + ((m.Attrib & 0x0080) ? "   3" : "3") +
                           " 2:250/123.0" + kArrow + "2:250/99.0" + result;
  std::vector<std::string> console = ConsoleLines(r.Console);
  size_t at = 0;
  while (at < console.size() && console[at] != line) ++at;
  ASSERT_LT(at, console.size()) << r.Console;
  // With the line at index 0, at - 1 would wrap around to a huge unsigned index, so the test stops
  // before reading the line above it.
  ASSERT_GT(at, 0u);
  EXPECT_EQ(console[at - 1], "Test Mode Active!");
}

// 0x0100 lacks the kill-sent bit 0x0080 and is named Sent; 0x0180 has it and is named Kill.
INSTANTIATE_TEST_SUITE_P(Dispositions, TestMode, ::testing::Values(0x0100, 0x0180),
                         [](const auto& info) {
                           return std::string(info.param & 0x0080 ? "Kill" : "Sent");
                         });

}  // namespace
