// Stored messages written on this system: header fields at their offsets,
// the kludges as the gateway's reader sees them, the text and line ends.
#include "fidonet/letter.h"

#include <gtest/gtest.h>

#include "fidonet/records.h"
#include "netmail/kludges.h"

namespace {

// Builds one stored letter with StoredLetter and compares the bytes with the layout expected: a
// 190-byte header of fixed fields, then the kludges, the text and one closing NUL. Word reads a
// header number low byte first, and its unsigned casts keep a byte of 0x80 or more from turning
// negative. FidoLines, which sets the line ends of a text, is tested apart from the letter by a
// table of cases.
uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

// To and Subject are as long as their fields allow: 35 and 71 characters, with the NUL as the 36th
// and 72nd byte.
Letter Example() {
  Letter l;
  l.From = "Pat Point";
  l.To = std::string(35, 'T');
  l.Subject = std::string(71, 'S');
  l.Orig = {2, 250, 123, 5};
  l.Dest = {1, 100, 5, 7};
  l.Attr = _Private | _Crash;
  l.Flags = {"KFS", "DIR"};
  l.Serial = 0x0a1b2c3d;
  l.Date = "23 Dec 26  22:08:13";
  // The literal is split because a hex escape takes every hex digit that follows, so the e would
  // join \xE1.
  l.Text = "Gr\x81\xE1" "e\r";
  return l;
}

TEST(LetterTest, HeaderFieldsStandAtTheirOffsets) {
  std::string b = StoredLetter(Example());
  ASSERT_GT(b.size(), 190u);
  EXPECT_EQ(b.substr(0, 10), std::string("Pat Point\0", 10));
  EXPECT_EQ(b.substr(36, 36), std::string(35, 'T') + '\0');
  EXPECT_EQ(b.substr(72, 72), std::string(71, 'S') + '\0');
  EXPECT_EQ(b.substr(144, 20), std::string("23 Dec 26  22:08:13\0", 20));
  EXPECT_EQ(Word(b, 166), 5);    // dest node
  EXPECT_EQ(Word(b, 168), 123);  // orig node
  EXPECT_EQ(Word(b, 172), 250);  // orig net
  EXPECT_EQ(Word(b, 174), 100);  // dest net
  EXPECT_EQ(Word(b, 176), 1);    // dest zone
  EXPECT_EQ(Word(b, 178), 2);    // orig zone
  // The points stand destination first, 7 and then 5.
  EXPECT_EQ(Word(b, 180), 7);
  EXPECT_EQ(Word(b, 182), 5);
  // StoredLetter adds _Local itself; the example sets only the other two bits.
  EXPECT_EQ(Word(b, 186), _Private | _Crash | _Local);
}

TEST(LetterTest, KludgesComeFirstAndReadBackAsWritten) {
  std::string b = StoredLetter(Example());
  std::string text = b.substr(190);
  EXPECT_EQ(text, std::string("\x01INTL 1:100/5 2:250/123\r\x01" "FMPT 5\r\x01TOPT 7\r"
                              "\x01" "FLAGS KFS DIR\r\x01MSGID: 2:250/123.5 0a1b2c3d\r"
                              "Gr\x81\xE1" "e\r") + '\0');
  // The reader gets a window of 255 bytes. This text has 91, so NULs fill the rest.
  std::string window = text.substr(0, 255);
  window.resize(255, '\0');
  Kludges k = ParseKludges(window, 2);
  EXPECT_EQ(k.DestZone, 1);
  EXPECT_EQ(k.OrigZone, 2);
  EXPECT_EQ(k.OrigPoint, 5);
  EXPECT_EQ(k.DestPoint, 7);
  EXPECT_TRUE(k.DelFileSent);
  EXPECT_TRUE(k.Direct);
  EXPECT_FALSE(k.Immediate);
}

TEST(LetterTest, NodesGetNoPointKludgesAndNoFlagsLine) {
  Letter l = Example();
  // With point 0 the FMPT and TOPT lines go, and MSGID gives the address without ".0".
  l.Orig.Point = l.Dest.Point = 0;
  l.Flags.clear();
  l.Text.clear();
  std::string text = StoredLetter(l).substr(190);
  EXPECT_EQ(text, std::string("\x01INTL 1:100/5 2:250/123\r\x01MSGID: 2:250/123 0a1b2c3d\r") + '\0');
}

struct LinesCase {
  // It becomes part of the test's name, where GoogleTest takes no blanks or punctuation.
  const char* name;
  std::string in, out;
};

class FidoLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(FidoLinesTest, EndsLinesWithCr) { EXPECT_EQ(FidoLines(GetParam().in), GetParam().out); }

// LF, CR LF and CR alone each become one CR, and a last line without an end gets one, but an empty
// text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, FidoLinesTest,
    ::testing::Values(LinesCase{"Lf", "one\ntwo\n", "one\rtwo\r"},
                      LinesCase{"CrLf", "one\r\ntwo\r\n", "one\rtwo\r"},
                      LinesCase{"LastLineWithoutEnd", "one\ntwo", "one\rtwo\r"},
                      LinesCase{"EmptyLinesKept", "a\n\n\nb\n", "a\r\r\rb\r"},
                      LinesCase{"CrAlone", "a\rb", "a\rb\r"},
                      LinesCase{"NulDropped", std::string("a\0b\n", 4), "ab\r"},
                      LinesCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

}  // namespace
