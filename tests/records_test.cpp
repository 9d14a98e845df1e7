// The stored message header and the packet header read and written at the
// byte offsets of the FidoNet formats, and the attribute bits.
#include "fidonet/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fidonet/bytes.h"

namespace {

// One 16-bit field: its offset, the two bytes stored there and the value
// they stand for (low byte first).
struct WordCase {
  const char* Name;
  size_t Offset;
  unsigned char Lo, Hi;
  uint16_t Value;
};

// Every word of the 190-byte stored message header, each with its own bytes.
const WordCase kNetMsgWords[] = {
    {"TimesRead", 164, 0x01, 0x80, 0x8001}, {"Dest_Node", 166, 0x02, 0x00, 0x0002},
    {"Orig_Node", 168, 0x7B, 0x00, 0x007B}, {"Cost", 170, 0x34, 0x12, 0x1234},
    {"Orig_Net", 172, 0xFA, 0x00, 0x00FA},  {"Dest_Net", 174, 0xFB, 0x01, 0x01FB},
    {"Dest_Zone", 176, 0x02, 0x00, 0x0002}, {"Orig_Zone", 178, 0xE9, 0x03, 0x03E9},
    {"Dest_Point", 180, 0x05, 0x00, 0x0005}, {"Orig_Point", 182, 0xFF, 0xFF, 0xFFFF},
    {"ReplyTo", 184, 0x00, 0x01, 0x0100},   {"Attrib", 186, 0x99, 0x00, 0x0099},
    {"NextReply", 188, 0xCD, 0xAB, 0xABCD},
};

// Picks the decoded member that belongs to a header offset, so tests can walk kNetMsgWords in a
// loop. The pairing is spelled out here rather than taken from DecodeNetMsg, which lets a member
// filled from the wrong offset show up: 170 gives Cost, which must be 0x1234 when the bytes 34 12
// are stored there.
uint16_t NetMsgWord(const NetMsg& m, size_t offset) {
  switch (offset) {
    case 164: return m.TimesRead;
    case 166: return m.Dest_Node;
    case 168: return m.Orig_Node;
    case 170: return m.Cost;
    case 172: return m.Orig_Net;
    case 174: return m.Dest_Net;
    case 176: return m.Dest_Zone;
    case 178: return m.Orig_Zone;
    case 180: return m.Dest_Point;
    case 182: return m.Orig_Point;
    case 184: return m.ReplyTo;
    case 186: return m.Attrib;
    case 188: return m.NextReply;
  }
  // Reached when the table gains an offset that the switch lacks. ADD_FAILURE is used because it
  // doesn't return, while FAIL needs a void function.
  ADD_FAILURE() << "no word at " << offset;
  return 0;
}

// A stored message header byte by byte: a sender with leftover bytes after
// its NUL, an addressee of all 36 characters, a subject and a date.
std::vector<unsigned char> HandMadeNetMsg() {
  // 0xEE is a filler that stays wherever nothing is written below. The sizes add up to 190: text
  // fields of 36, 36, 72 and 20 bytes make 164, then 13 words make 26.
  std::vector<unsigned char> b(190, 0xEE);
  const char from[] = "Pat Example";  // then NUL, then leftover 0xEE bytes
  // sizeof counts the NUL, so 12 bytes are copied and offsets 12 to 35 keep their 0xEE.
  std::memcpy(&b[0], from, sizeof from);
  // The letters wrap after Z, so positions 26 to 35 hold A to J. No NUL ends this field; a reader
  // has to stop at the width.
  for (size_t i = 0; i < 36; ++i) b[36 + i] = static_cast<unsigned char>('A' + i % 26);
  const char subj[] = "C:\\FILES\\README.TXT";
  std::memcpy(&b[72], subj, sizeof subj);
  const char date[] = "05 Jul 96  09:05:07";  // 19 characters and the NUL
  // These 20 bytes fill 144 to 163 exactly, right up to the first word at 164.
  std::memcpy(&b[144], date, sizeof date);
  for (const WordCase& w : kNetMsgWords) {
    // Low byte first: Cost 0x1234 is stored as 0x34 at 170 and 0x12 at 171.
    b[w.Offset] = w.Lo;
    b[w.Offset + 1] = w.Hi;
  }
  return b;
}

TEST(RecordsTest, DecodeNetMsgReadsEveryOffset) {
  const std::vector<unsigned char> b = HandMadeNetMsg();
  const NetMsg m = DecodeNetMsg(b.data());
  // The text must end at the NUL, without the 0xEE bytes that follow it in the field.
  EXPECT_EQ(FieldText(m.WhoFrom, 36), "Pat Example");
  EXPECT_EQ(FieldText(m.WhoTo, 36), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
  EXPECT_EQ(FieldText(m.Subj, 72), "C:\\FILES\\README.TXT");
  EXPECT_EQ(FieldText(m.Date, 20), "05 Jul 96  09:05:07");
  // Words such as 0x0100 and 0x1234 would come out differently if the two bytes were swapped.
  for (const WordCase& w : kNetMsgWords) EXPECT_EQ(NetMsgWord(m, w.Offset), w.Value) << w.Name;
}

// The round trip has to keep even the bytes after a NUL, such as the 0xEE at offset 12. A decoder
// or encoder that copied the text only up to its NUL would fail here.
TEST(RecordsTest, EncodeNetMsgGivesBackTheSame190Bytes) {
  const std::vector<unsigned char> b = HandMadeNetMsg();
  const std::string out = EncodeNetMsg(DecodeNetMsg(b.data()));
  // Fatal on purpose, as the loop below indexes up to 189 and a shorter string would be read past
  // its end.
  ASSERT_EQ(out.size(), 190u);
  for (size_t i = 0; i < 190; ++i)
    EXPECT_EQ(static_cast<unsigned char>(out[i]), b[i]) << "offset " << i;
}

// Checks the encoder without the decoder. If both used the same wrong offset, the round trip would
// still succeed, but the bytes would be in the wrong place here.
TEST(RecordsTest, EncodeNetMsgPutsEachFieldAtItsOffset) {
  // The braces zero the whole record, so no field starts with an indeterminate value.
  NetMsg m{};
  SetField(m.WhoFrom, 36, "From");
  SetField(m.WhoTo, 36, "To");
  SetField(m.Subj, 72, "Subj");
  SetField(m.Date, 20, "Date");
  // From here on the values repeat the Value column of kNetMsgWords, so the loop at the end can
  // expect that table's Lo and Hi bytes. Change both together.
  m.TimesRead = 0x8001;
  m.Dest_Node = 0x0002;
  m.Orig_Node = 0x007B;
  m.Cost = 0x1234;
  m.Orig_Net = 0x00FA;
  m.Dest_Net = 0x01FB;
  m.Dest_Zone = 0x0002;
  m.Orig_Zone = 0x03E9;
  m.Dest_Point = 0x0005;
  m.Orig_Point = 0xFFFF;
  m.ReplyTo = 0x0100;
  m.Attrib = 0x0099;
  m.NextReply = 0xABCD;
  const std::string out = EncodeNetMsg(m);
  ASSERT_EQ(out.size(), 190u);
  // The explicit length keeps the NUL in the expected string; without it the constructor would
  // stop after four characters and the terminator would go unchecked.
  EXPECT_EQ(out.substr(0, 5), std::string("From\0", 5));
  EXPECT_EQ(out.substr(36, 3), std::string("To\0", 3));
  EXPECT_EQ(out.substr(72, 5), std::string("Subj\0", 5));
  EXPECT_EQ(out.substr(144, 5), std::string("Date\0", 5));
  for (const WordCase& w : kNetMsgWords) {
    // The cast matters where char is signed: 0xFA would otherwise be -6 and differ from the
    // unsigned Lo.
    EXPECT_EQ(static_cast<unsigned char>(out[w.Offset]), w.Lo) << w.Name;
    EXPECT_EQ(static_cast<unsigned char>(out[w.Offset + 1]), w.Hi) << w.Name;
  }
}

TEST(RecordsTest, DecodePktHeaderReadsEveryField) {
  // 58 bytes as a packet of another system might hold them.
  const unsigned char b[58] = {
      0x7B, 0x00,              // 0 OrigNode 123
      0x63, 0x00,              // 2 DestNode 99
      0xCC, 0x07,              // 4 Year 1996
      0x0B, 0x00,              // 6 Month 11
      0x1F, 0x00,              // 8 Day 31
      0x17, 0x00,              // 10 Hour 23
      0x3B, 0x00,              // 12 Minute 59
      0x2A, 0x00,              // 14 Second 42
      0x80, 0x25,              // 16 Baud 9600
      0x02, 0x00,              // 18 Version 2
      0xFA, 0x00,              // 20 OrigNet 250
      0xFB, 0x00,              // 22 DestNet 251
      0xE7,                    // 24 PCodeLo
      0x01,                    // 25 PRevMajor
      'S', 'E', 'C', 'R', 'E', 'T', '1', '2',  // 26 Password, no NUL
      0x02, 0x00,              // 34 QMOrigZone
      0x03, 0x00,              // 36 QMDestZone
      0x44, 0x33,              // 38 AuxNet
      0x00, 0x01,              // 40 CWValidate
      0x03,                    // 42 PCodeHi
      0x52,                    // 43 PRevMinor
      0x01, 0x00,              // 44 CWCapWord
      0x04, 0x00,              // 46 OrigZone
      0x05, 0x00,              // 48 DestZone
      0x06, 0x00,              // 50 OrigPoint
      0x07, 0x80,              // 52 DestPoint
      0x78, 0x56, 0x34, 0x12,  // 54 LongData
  };
  // The two pairs of zone words hold different numbers, 2 and 3 against 4 and 5, so reading one
  // pair in place of the other is noticed.
  const PktHeader h = DecodePktHeader(b);
  EXPECT_EQ(h.OrigNode, 123);
  EXPECT_EQ(h.DestNode, 99);
  // 0xCC, 0x07 is 7 * 256 + 204 = 1996.
  EXPECT_EQ(h.Year, 1996);
  EXPECT_EQ(h.Month, 11);
  EXPECT_EQ(h.Day, 31);
  EXPECT_EQ(h.Hour, 23);
  EXPECT_EQ(h.Minute, 59);
  EXPECT_EQ(h.Second, 42);
  EXPECT_EQ(h.Baud, 9600);
  EXPECT_EQ(h.Version, 2);
  EXPECT_EQ(h.OrigNet, 250);
  EXPECT_EQ(h.DestNet, 251);
  EXPECT_EQ(h.PCodeLo, 0xE7);
  EXPECT_EQ(h.PRevMajor, 1);
  // The password fills all 8 bytes with no NUL, so the length must be given; building the string
  // from the pointer alone would run on past the field.
  EXPECT_EQ(std::string(h.Password, 8), "SECRET12");
  EXPECT_EQ(h.QMOrigZone, 2);
  EXPECT_EQ(h.QMDestZone, 3);
  EXPECT_EQ(h.AuxNet, 0x3344);
  EXPECT_EQ(h.CWValidate, 0x0100);
  EXPECT_EQ(h.PCodeHi, 3);
  EXPECT_EQ(h.PRevMinor, 82);
  EXPECT_EQ(h.CWCapWord, 1);
  EXPECT_EQ(h.OrigZone, 4);
  EXPECT_EQ(h.DestZone, 5);
  EXPECT_EQ(h.OrigPoint, 6);
  // The top bit is set, so a signed 16-bit member would give -32761 and fail.
  EXPECT_EQ(h.DestPoint, 0x8007);
  // Four bytes, lowest first: 78 56 34 12 becomes 0x12345678.
  EXPECT_EQ(h.LongData, 0x12345678u);
}

// Ties three things together for each of the 16 bits: the NetOpt member's number, the mask
// constant where there is one, and what HasOpt answers.
TEST(RecordsTest, AttributeMasksAndMembersNameTheSameBits) {
  struct Bit {
    NetOpt Member;
    int Mask;  // -1: no mask constant for this bit
  };
  // The position in this array is the bit number, so the order of the entries is part of the test.
  const Bit bits[16] = {
      {NetOpt::PRIVATE, _Private},   {NetOpt::CRASH, _Crash},       {NetOpt::READ, _Recvd},
      {NetOpt::SENT, _Sent},         {NetOpt::F_ATTACH, _File},     {NetOpt::FORWARDED, _Forward},
      {NetOpt::ORPHAN, _Orphan},     {NetOpt::KILL, _KillSent},     {NetOpt::LOCAL, _Local},
      {NetOpt::HOLD, _Hold},         {NetOpt::UNKNOWN, -1},         {NetOpt::FILE_REQ, _Freq},
      {NetOpt::RETURN_REQ, -1},      {NetOpt::RETURN_REC, -1},      {NetOpt::AUDIT, -1},
      {NetOpt::UPDATE_REQ, -1},
  };
  // The masks written out as plain numbers, so that a changed constant is caught. The -1 entries,
  // bits 10 and 12 to 15, line up with those above.
  const int masks[16] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
                         0x0100, 0x0200, -1,     0x0800, -1,     -1,     -1,     -1};
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE("bit " + std::to_string(n));
    // A member holds the bit's number, not its mask: CRASH is 1 while _Crash is 0x0002.
    EXPECT_EQ(static_cast<int>(bits[n].Member), n);
    EXPECT_EQ(bits[n].Mask, masks[n]);
    const uint16_t word = static_cast<uint16_t>(1u << n);
    // Tries each member against a word with one bit set and against its complement. For n = 1 the
    // words are 0x0002 and 0xFFFD: CRASH must be found in the first alone, the other members in
    // the second alone.
    for (int m = 0; m < 16; ++m) {
      EXPECT_EQ(HasOpt(word, bits[m].Member), m == n) << "member " << m;
      // The complement is computed as an int, so the cast cuts it back to 16 bits.
      EXPECT_EQ(HasOpt(static_cast<uint16_t>(~word), bits[m].Member), m != n) << "member " << m;
    }
  }
}

}  // namespace
