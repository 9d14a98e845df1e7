// Whole runs over unusual netmail folders and unusual stored messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

// Each search resumes one byte after the last hit, so overlapping matches count too: "aa" in "aaa"
// gives 2. The marker counted below starts with \001, which does not occur again inside it, so its
// hits cannot overlap.
size_t CountOf(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// One folder layout and the two log lines expected for it. Others may still be included in Count
// and Range, as 0012.MSG is; what they must not be is rewritten or exported.
struct FolderCase {
  const char* Name;
  std::vector<std::string> Messages;  // stored messages, all for the feed
  std::vector<std::string> Others;    // files that must be left alone
  std::vector<std::string> Dirs;      // directories in the folder
  const char* Count;                  // the count line of the log
  const char* Range;                  // the range line of the log
};

// A case prints as its name in test output.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

class Folder : public ::testing::TestWithParam<FolderCase> {};

// The messages and the files to leave alone all get the same valid bytes, so their names alone
// decide what happens to them. A file wrongly picked up would show twice: its bytes would differ
// from stored, and the packet would hold one Via line too many.
TEST_P(Folder, CountsAndWalksTheMessagesItFinds) {
  const FolderCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  const std::string stored = MsgBytes(StoredMsg{});
  for (const std::string& n : c.Messages) box.Write("net/" + n, stored);
  for (const std::string& n : c.Others) box.Write("net/" + n, stored);
  for (const std::string& d : c.Dirs) box.MakeDir("net/" + d);

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<Entry> log = LogEntries(box.Read("cfg/gate.log"));
  // The log is taken from the count line onwards, so element 0 is that line and element 1 has to
  // be the range line directly after it. The size assertion must come first, since counted[1] does
  // not exist when the count line is missing or last.
  std::vector<Entry> counted = From(log, Entry{' ', c.Count});
  ASSERT_GE(counted.size(), 2u) << box.Read("cfg/gate.log");
  EXPECT_EQ(counted[1], (Entry{' ', c.Range}));
  // The attribute word lies at offset 186, low byte first. 0x0108 is the message's original 0x0100
  // with the sent bit 0x0008 added.
  for (const std::string& n : c.Messages) EXPECT_EQ(WordAt(box.Read("net/" + n), 186), 0x0108) << n;
  for (const std::string& n : c.Others) EXPECT_TRUE(SameBytes(box.Read("net/" + n), stored)) << n;
  // Each exported message carries one Via line, so their number is the number of messages packed.
  // In the leading zeros row the log speaks of 2 messages but the packet must hold 1.
  EXPECT_EQ(CountOf(OnlyPacket(box), "\001Via NMGATE"), c.Messages.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Folder,
                         ::testing::Values(FolderCase{"AnyLetterCase",
                                                      {"1.msg", "2.Msg", "3.MSG"},
                                                      {"LASTREAD.MSG", "4.MSGX", "5.txt"},
                                                      {},
                                                      "Network mail directory contains: 3 messages",
                                                      "numbered 1 to 3."},
                                           FolderCase{"LeadingZerosCountedNotRead",
                                                      {"5.MSG"},
                                                      {"0012.MSG"},
                                                      {},
                                                      "Network mail directory contains: 2 messages",
                                                      "numbered 5 to 12."},
                                           FolderCase{"FarApartNumbers",
                                                      {"1.MSG", "2000000000.MSG", "2147483647.MSG"},
                                                      {"3000000000.MSG", "-4.MSG"},
                                                      {},
                                                      "Network mail directory contains: 3 messages",
                                                      "numbered 1 to 2147483647."},
                                           FolderCase{"DirectoryIsNoMessage",
                                                      {"1.MSG"},
                                                      {},
                                                      {"5.MSG"},
                                                      "Network mail directory contains: 1 messages",
                                                      "numbered 1 to 1."}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Files shorter than a header read as zeros beyond their end; the feed takes
// every destination, so the zero address 2:0/0.0 is exported too.
TEST(FolderFiles, ShortFilesAreReadAsZeroPadded) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out", {"ROUTE-FOR ALL"})});
  box.Write("net/1.MSG", "");
  // The two names take 36 bytes each, so a cut at 100 leaves 28 bytes of the subject field, enough
  // for "Hello" and its NUL. The date, the address words and the attribute word are all gone.
  box.Write("net/2.MSG", MsgBytes(StoredMsg{}).substr(0, 100));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;

  // A default StoredMsg has names, addresses and a text, so each must be cleared to describe a
  // file of zeros. NoNul keeps MsgBytes from adding a byte after the empty text.
  StoredMsg empty;
  empty.WhoFrom = empty.WhoTo = empty.Subj = empty.Date = empty.Text = "";
  empty.Dest_Node = empty.Orig_Node = empty.Orig_Net = empty.Dest_Net = empty.Attrib = 0;
  empty.NoNul = true;
  StoredMsg cut = empty;  // the first 100 bytes hold the names and most of the subject
  cut.WhoFrom = "John Doe";
  cut.WhoTo = "Jane Roe";
  cut.Subj = "Hello";
  // The empty dates are packed as 19 blanks.
  const std::string noDate = std::string(19, ' ');
  // A packed message with nothing in it: the type word 2, six zero words (12 bytes) for nodes,
  // nets, attributes and cost, then the date. The four NULs after it end the date and stand for
  // the empty to, from and subject strings.
  const std::string zeros =
      B("\x02\x00") + std::string(12, '\0') + noDate + std::string(4, '\0');
  // In the second message the NUL before "Jane Roe" ends the blank date. The packet puts the
  // recipient before the sender, the reverse of the stored header. The final two NULs close the
  // packet.
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box)),
                        PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + zeros + Via() +
                            B("\x02\x00") + std::string(12, '\0') + noDate +
                            B("\0Jane Roe\0John Doe\0Hello\0") + Via() + B("\0\0")));

  // Each is marked sent with a whole header carrying the completed zones.
  for (StoredMsg* m : {&empty, &cut}) {
    // The loop goes over pointers so that the changes reach empty and cut themselves. The
    // attribute word becomes 0x0008 and not 0x0108, because the 0x0100 bit was beyond the end of
    // both files and was read as zero.
    m->Dest_Zone = m->Orig_Zone = 2;
    m->Attrib = 0x0008;
  }
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), MsgBytes(empty)));
  EXPECT_TRUE(SameBytes(box.Read("net/2.MSG"), MsgBytes(cut)));
}

TEST(FolderFiles, TenMegabyteTextWithoutNulLosesOnlyItsLastByte) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  std::string text;
  const std::string line = "A line of a very long message.\r";
  while (text.size() < 10u * 1024 * 1024) text += line;
  // The loop stops at the first whole line past the limit, so the text is cut to exactly 10485760
  // bytes. That is 338250 lines of 31 bytes and 10 bytes more, which makes the last byte the blank
  // after "of", not a line end.
  text.resize(10u * 1024 * 1024);
  StoredMsg m;
  m.Text = text;
  // Without a NUL the file ends on the last byte of the text, which is the case under test.
  m.NoNul = true;
  box.Write("net/1.MSG", MsgBytes(m));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // m.Text is a copy and keeps the full length; this shortens just the expected packet text. The
  // one byte missing is the whole loss allowed.
  text.pop_back();
  EXPECT_TRUE(
      SameBytes(SettleClock(OnlyPacket(box)), PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) +
                                                  PackedHead(m) + text + Via() + B("\0\0")));
}

// Full-width fields without a NUL: the packet gets one byte less and a NUL,
// so that tossers accept it; the log shows the whole names.
TEST(FolderFiles, FullWidthFieldsAreCutInThePacketOnly) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  StoredMsg m;
  // The sizes fill the stored fields to the last byte: 36, 36 and 72. The date is 20 characters
  // long, with the "!" in the place where the NUL would normally be.
  m.WhoFrom = std::string(36, 'F');
  m.WhoTo = std::string(36, 'T');
  m.Subj = std::string(72, 'S');
  m.Date = "22 Dec 26  13:00:00!";
  const std::string stored = MsgBytes(m);
  box.Write("net/1.MSG", stored);

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // Written out by hand because the fields differ from the stored ones. The words are low byte
  // first: type 2, from node 123 to node 99, net 250 to net 250, attributes 0x0100, cost 0. The
  // strings are then cut to 19, 35, 35 and 71 characters, each followed by a NUL.
  const std::string packed = B("\x02\x00"
                               "\x7B\x00"
                               "\x63\x00"
                               "\xFA\x00"
                               "\xFA\x00"
                               "\x00\x01"
                               "\x00\x00"
                               "22 Dec 26  13:00:00\0") +
                             std::string(35, 'T') + B("\0") + std::string(35, 'F') + B("\0") +
                             std::string(71, 'S') + B("\0");
  EXPECT_TRUE(SameBytes(
      SettleClock(OnlyPacket(box)),
      PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + packed + m.Text + Via() + B("\0\0")));
  // The stored file must keep its unterminated fields, so the expectation is the old bytes with
  // three of them changed. Setting byte 186 alone is enough, as the high byte at 187 already holds
  // the 0x01 of 0x0100.
  std::string after = stored;
  after[186] = 0x08;            // sent, local
  after[176] = after[178] = 2;  // zones completed
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), after));
  EXPECT_FALSE(From(LogEntries(box.Read("cfg/gate.log")),
                    Entry{' ', "           From: " + std::string(36, 'F') +
                                   " \x10 To: " + std::string(36, 'T')})
                   .empty())
      << box.Read("cfg/gate.log");
}

struct BadKludge {
  const char* Name;
  std::string Text;
  uint16_t DestZone, OrigZone, DestPoint, OrigPoint;  // the header afterwards
};

// A case prints as its name in test output.
void PrintTo(const BadKludge& c, std::ostream* os) { *os << c.Name; }

class BadKludges : public ::testing::TestWithParam<BadKludge> {};

// ROUTE-FOR ALL makes the feed take the message whatever address the damaged line yields, so every
// row ends in an export and a rewritten header to compare. The text must come back unchanged, bad
// lines included.
TEST_P(BadKludges, NeverStopTheRun) {
  const BadKludge& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out", {"ROUTE-FOR ALL"})});
  StoredMsg m;
  m.Text = c.Text + "Body.\r";
  box.Write("net/1.MSG", MsgBytes(m));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  StoredMsg sent = m;
  sent.Attrib = 0x0108;
  sent.Dest_Zone = c.DestZone;
  sent.Orig_Zone = c.OrigZone;
  sent.Dest_Point = c.DestPoint;
  sent.Orig_Point = c.OrigPoint;
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), MsgBytes(sent)));
}

// An INTL line with unreadable content gives zone 0 on both sides, while a bare INTL leaves both
// zones completed as 2. A point may be hexadecimal: $1F is 16 + 15 = 31. A blank after the number
// does no harm, and a point that is no number counts as 0. The two LOK rows expect the same sent
// mark as the others, so the flag there has no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, BadKludges,
    ::testing::Values(BadKludge{"IntlWithoutNumbers", "\001INTL garbage here\r", 0, 0, 0, 0},
                      BadKludge{"IntlAlone", "\001INTL\r", 2, 2, 0, 0},
                      BadKludge{"IntlRunningPastTheWindow", "\001INTL " + std::string(400, 'z'), 0,
                                0, 0, 0},
                      BadKludge{"HexadecimalPoint", "\001TOPT $1F\r", 2, 2, 31, 0},
                      BadKludge{"TrailingBlankAfterPoint", "\001TOPT 5 \r", 2, 2, 5, 0},
                      BadKludge{"PointsNotNumbers", "\001TOPT abc\r\001FMPT\r", 2, 2, 0, 0},
                      BadKludge{"FlagBeyondFortyCharactersUnseen",
                                "\001FLAGS" + std::string(40, ' ') + " LOK\r", 2, 2, 0, 0},
                      BadKludge{"FlagGluedToTheKeywordUnseen", "\001FLAGSLOK,LOK\r", 2, 2, 0, 0},
                      BadKludge{"ControlBytesAndHighBytes",
                                "\x01\x01\x01\xFF\xFE\x02INTL\x01\r\x7F", 2, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The options of a run and where its debug lines must then appear. The two outputs are switched
// independently of each other.
struct DebugCase {
  const char* Name;
  std::vector<std::string> Args;
  bool Console, Log;
};

// A case prints as its name in test output.
void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.Name; }

class DebugLines : public ::testing::TestWithParam<DebugCase> {};

// The numbers 7, 8 and 12345 tell numeric order from name order, in which 12345 would come first.
// They also show the column: the number is padded to four places, and a longer one is printed
// whole.
TEST_P(DebugLines, ShowEveryMessageReadInOrder) {
  const DebugCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  StoredMsg crash;  // crash is not sent through this feed: left alone
  crash.WhoFrom = "  John Doe  ";
  // 0x0182 is 0x0100 plus 0x0080 (KILL) plus 0x0002 (CRASH). The remaining four names on the
  // attribute line come from the FLAGS line in the text, and the ".4" of the address from TOPT.
  crash.Attrib = 0x0182;
  crash.Text = "\001FLAGS DIR IMM KFS TFS\r\001TOPT 4\rBody.\r";
  crash.Dest_Node = 98;
  StoredMsg plain;
  plain.Orig_Point = 3;  // no FMPT: shown as point 0
  StoredMsg all;
  // Setting all bits includes the sent bit 0x0008, so the message is shown and then ignored.
  all.Attrib = 0xFFFF;
  box.Write("net/7.MSG", MsgBytes(crash));
  box.Write("net/8.MSG", MsgBytes(plain));
  box.Write("net/12345.MSG", MsgBytes(all));

  RunResult r = RunGate(box, c.Args);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // One list serves both outputs: the log is compared with its tags, the console by text alone.
  // Message 8 has an empty attribute line because 0x0100 has no name there.
  const std::vector<Entry> want = {
      {'!', "Debug: Msg#   7 From=John Doe @ 2:250/123.0"},
      {'!', "Debug: Msg#   7   To=Jane Roe @ 2:250/98.4"},
      {'!', "        Attribs: CRASH KILL DIR IMM KFS TFS "},
      {' ', "       Message stays: no feed takes the address."},
      {'!', "Debug: Msg#   8 From=John Doe @ 2:250/123.0"},
      {'!', "Debug: Msg#   8   To=Jane Roe @ 2:250/99.0"},
      {'!', "        Attribs: "},
      {'!', "Debug: Msg#12345 From=John Doe @ 2:250/123.0"},
      {'!', "Debug: Msg#12345   To=Jane Roe @ 2:250/99.0"},
      {'!', "        Attribs: CRASH KILL FILE "},
      {' ', "       Message Marked SENT already - Ignoring message."},
  };
  // Searching backwards from position 0 can match only at the start, so each test means "begins
  // with". The two result lines are included because they too must vanish when neither option is
  // given.
  auto isDebug = [](const std::string& t) {
    return t.rfind("Debug: ", 0) == 0 || t.rfind("        Attribs: ", 0) == 0 ||
           t.rfind("       Message Marked", 0) == 0 || t.rfind("       Message stays", 0) == 0;
  };
  std::vector<Entry> log;
  for (const Entry& e : LogEntries(box.Read("cfg/gate.log")))
    if (isDebug(e.second)) log.push_back(e);
  std::vector<std::string> console;
  for (const std::string& l : ConsoleLines(r.Console))
    if (isDebug(l)) console.push_back(l);
  std::vector<std::string> wantConsole;
  for (const Entry& e : want) wantConsole.push_back(e.second);
  EXPECT_EQ(log, c.Log ? want : std::vector<Entry>{});
  EXPECT_EQ(console, c.Console ? wantConsole : std::vector<std::string>{});
  // The debug lines of message 8 stand before its result line.
  std::vector<std::string> all8 = From(ConsoleLines(r.Console), std::string("        Attribs: "));
  // Message 8 is the only one whose attribute line names nothing, so an exact match for that line
  // finds its place, and element 1 is what the console printed next.
  if (c.Console) {
    ASSERT_GE(all8.size(), 2u);
    EXPECT_EQ(all8[1], ": Message #8 2:250/123.0 \x10 2:250/99.0 : SENT ");
  }
}

// The row with both options uses a small -d, which has to work like -D.
INSTANTIATE_TEST_SUITE_P(Options, DebugLines,
                         ::testing::Values(DebugCase{"ConsoleOnly", {"-D"}, true, false},
                                           DebugCase{"LogOnly", {"-V"}, false, true},
                                           DebugCase{"Both", {"-d", "-V"}, true, true},
                                           DebugCase{"Neither", {}, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A netmail folder that is missing or no directory is named in a '!' line
// of the log and of the console with the system's reason, and the run ends
// with 254 before any packet is made; an empty folder ends with 2 ("nothing
// to do"), as before.
TEST(FolderFiles, AFolderThatCannotBeReadIsNamedAndEndsWith254) {
  struct Case {
    const char* Name;
    const char* NetDir;  // "@" stands for the sandbox's root
    int Exit;
    std::string Line;    // the '!' text, "" for none
  };
  // The second row names the configuration file as the folder, a path that surely exists in the
  // sandbox and is no directory. That separates the two system reasons.
  const Case cases[] = {
      {"missing", "@/nonet", 254, "Netmail folder @/nonet cannot be read: No such file or directory"},
      {"a file", "@/cfg/NMGATE.CFG", 254,
       "Netmail folder @/cfg/NMGATE.CFG cannot be read: Not a directory"},
      {"empty", "@/net", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new sandbox for each row keeps the log and any files of one run out of the checks of the
    // next.
    Sandbox box;
    ConfigParts cfg = DefaultConfig(box);
    cfg.NetDir = At(box, c.NetDir);
    box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
    RunResult r = box.Run({"-P" + box.Path("cfg")});
    EXPECT_EQ(r.ExitCode, c.Exit) << r.Console;
    const std::vector<std::string> log = LogTexts(box.Read("cfg/gate.log"));
    const std::vector<std::string> console = ConsoleLines(r.Console);
    if (c.Line.empty()) {
      for (const std::string& l : log) EXPECT_EQ(l.find("Netmail folder"), std::string::npos) << l;
    } else {
      // back() on an empty vector is undefined, so these assertions have to stop the test first.
      // They also end the remaining rows.
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), At(box, c.Line));
      // The entry texts come without their tag, so the "! " is checked on the raw line.
      EXPECT_EQ(LogLines(box.Read("cfg/gate.log")).back().substr(0, 2), "! ");
      ASSERT_FALSE(console.empty());
      EXPECT_EQ(console.back(), "! " + At(box, c.Line));
      // Being last does not rule out an earlier copy of the line, so the entries that begin with
      // "Netmail" are counted as well.
      EXPECT_EQ(std::count_if(log.begin(), log.end(),
                              [](const std::string& l) { return l.find("Netmail") == 0; }),
                1);
    }
    EXPECT_TRUE(box.List("out").empty());
    EXPECT_TRUE(box.List("cwd").empty());
    EXPECT_FALSE(box.Exists("cfg/NMGATE.ERR"));
  }
}

}  // namespace
