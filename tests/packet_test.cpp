// The packet header and the packed message header as bytes.
#include "fidonet/packet.h"

#include <gtest/gtest.h>

#include <string>

#include "fidonet/bytes.h"

namespace {

// Compares the packet header and the packed message header byte by byte with strings written out
// by hand. Numbers gives a message record with its words set and its texts empty, and kNumberBytes
// holds the 14 bytes those words must become; the message tests fill in texts with SetField and
// append what they expect to these bytes. The last two tests go the other way, through
// DecodePacketMessage, which must report how many bytes the header took and refuse one that is not
// whole.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Each field gets a value of its own, mostly with two different bytes, so a swapped field or byte
// order shows up in the comparison.
TEST(PacketTest, HeaderOfAFullRecordKeepsTheConstants) {
  PktHeader h{};
  h.OrigNode = 0x0102;
  h.DestNode = 0x0304;
  h.Year = 1996;
  h.Month = 6;
  h.Day = 5;
  h.Hour = 9;
  h.Minute = 5;
  h.Second = 7;
  h.Baud = 9600;
  h.Version = 0x1234;  // the packet type is always written as 2
  h.OrigNet = 250;
  h.DestNet = 0x0201;
  h.PCodeLo = 0xE7;
  h.PRevMajor = 0x11;
  // Eight characters fill the field to its end, so the password has no NUL and the next word
  // follows directly.
  SetField(h.Password, 8, "PASSWORD");
  h.QMOrigZone = 0x0A0B;
  h.QMDestZone = 0x0C0D;
  h.AuxNet = 0x5555;      // written as 0
  h.CWValidate = 0x0100;  // written as 0
  h.PCodeHi = 0x03;
  h.PRevMinor = 0x52;
  h.CWCapWord = 0x0001;   // written as 0
  h.OrigZone = 0x2122;
  h.DestZone = 0x2324;
  h.OrigPoint = 0x2526;
  h.DestPoint = 0x2728;
  h.LongData = 0xDEADBEEF;  // written as 0
  // Words are written low byte first: 1996 is 0x07CC and gives CC 07, 9600 is 0x2580 and gives 80
  // 25.
  const std::string expected = Bytes({
      0x02, 0x01, 0x04, 0x03, 0xCC, 0x07, 0x06, 0x00, 0x05, 0x00,  // 0..9
      0x09, 0x00, 0x05, 0x00, 0x07, 0x00, 0x80, 0x25, 0x02, 0x00,  // 10..19
      0xFA, 0x00, 0x01, 0x02, 0xE7, 0x11,                          // 20..25
      'P', 'A', 'S', 'S', 'W', 'O', 'R', 'D',                      // 26..33, no NUL
      0x0B, 0x0A, 0x0D, 0x0C,                                      // 34..37
      0x00, 0x00, 0x00, 0x00, 0x03, 0x52, 0x00, 0x00,              // 38..45
      0x22, 0x21, 0x24, 0x23, 0x26, 0x25, 0x28, 0x27,              // 46..53
      0x00, 0x00, 0x00, 0x00,                                      // 54..57
  });
  EXPECT_EQ(PacketHeader(h), expected);
}

TEST(PacketTest, HeaderOfAZeroRecordIsZeroButTheType) {
  std::string expected(58, '\0');
  // Byte 18 is the low byte of the packet type, which is written as 2 whatever the record holds.
  expected[18] = 2;
  EXPECT_EQ(PacketHeader(PktHeader{}), expected);
}

TEST(PacketTest, HeaderOfARecordWithNodeAndPassword) {
  PktHeader h{};
  h.OrigNode = 7;
  SetField(h.Password, 8, "abc");
  // The five password bytes after "abc" stay NUL; they are not filled with blanks.
  std::string expected(58, '\0');
  expected[0] = 7;
  expected[18] = 2;
  expected[26] = 'a';
  expected[27] = 'b';
  expected[28] = 'c';
  EXPECT_EQ(PacketHeader(h), expected);
}

// A record with the six words set, every text empty.
PktMessage Numbers() {
  PktMessage m{};
  m.Version = 7;  // not written: the message type is always 2
  m.OrigNode = 0x0102;
  m.DestNode = 0x0304;
  m.OrigNet = 0x0506;
  m.DestNet = 0x0708;
  // Together the three bits make the word 0x0089, bytes 89 00 below.
  m.Attr = _KillSent | _Sent | _Private;
  m.Cost = 0x0A0B;
  // The packed header has no place for the area name, so these characters must not turn up in any
  // result.
  m.AreaName = "NOT.WRITTEN";
  return m;
}

// The order is message type, origin node, destination node, origin net, destination net,
// attributes, cost.
const std::string kNumberBytes =
    Bytes({0x02, 0x00, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x89, 0x00, 0x0B, 0x0A});

// 14 bytes of numbers, 19 blanks and four NULs, one to end the date and one for each empty name,
// make 37.
TEST(PacketTest, MessageWithEmptyTextsIs37Bytes) {
  // The empty date is 19 blanks; the three names are empty.
  EXPECT_EQ(PacketMessage(Numbers()),
            kNumberBytes + std::string(19, ' ') + std::string(4, '\0'));
}

// Every date takes the 20 bytes of the fixed date field: a shorter one is
// padded with blanks to 19 characters, then its NUL; a longer one is cut.
TEST(PacketTest, DateIsAlwaysTwentyBytes) {
  const struct {
    const char* What;
    std::string Stored, Packed;
  } cases[] = {
      {"empty", "", std::string(19, ' ')},
      {"one character", "x", "x" + std::string(18, ' ')},
      {"18 characters", "05 Jul 96  09:05:0", "05 Jul 96  09:05:0 "},
      {"19 characters", "05 Jul 96  09:05:07", "05 Jul 96  09:05:07"},
      {"20 characters", "05 Jul 96  09:05:07X", "05 Jul 96  09:05:07"},
      {"a short date with leftovers after its NUL", std::string("Mon\0 garbage here!!", 20),
       "Mon" + std::string(16, ' ')},
      {"blanks kept as stored", "  1 Jan 99", "  1 Jan 99" + std::string(9, ' ')},
  };
  for (const auto& c : cases) {
    PktMessage m = Numbers();
    // The stored string may hold a NUL and bytes after it. "Mon" with leftovers must still be
    // packed as "Mon" and 16 blanks.
    SetField(m.Date, 20, c.Stored);
    SetField(m.Too, 36, "To");
    const std::string packed = PacketMessage(m);
    // The six bytes are the NUL that ends the date, "To" with its NUL, and one NUL each for the
    // empty sender and subject.
    EXPECT_EQ(packed, kNumberBytes + c.Packed + std::string("\0To\0\0\0", 6)) << c.What;
    // A reader of the fixed 20-byte field finds the addressee right after it.
    EXPECT_EQ(packed.substr(14 + 20, 3), std::string("To\0", 3)) << c.What;
  }
}

TEST(PacketTest, MessageTextsStopAtTheirNul) {
  PktMessage m = Numbers();
  SetField(m.Date, 20, "05 Jul 96  09:05:07");
  SetField(m.Too, 36, "Jane Roe");
  // "Pat", its NUL, then leftover bytes that are no part of the name.
  SetField(m.From, 36, std::string("Pat\0XYZXYZXYZXYZXYZXYZXYZXYZXYZXYZXY", 36));
  SetField(m.Subject, 72, "Hello");
  EXPECT_EQ(PacketMessage(m),
            kNumberBytes + std::string("05 Jul 96  09:05:07\0Jane Roe\0Pat\0Hello\0", 39));
}

// These fields are full to the last byte and have no NUL. Each loses its last character to make
// room for one, so the header has 14 + 20 + 36 + 36 + 72 = 178 bytes.
TEST(PacketTest, FieldsWithoutNulAreCutToThePacketLimits) {
  PktMessage m = Numbers();
  SetField(m.Date, 20, std::string(20, 'D'));
  SetField(m.Too, 36, std::string(36, 'T'));
  SetField(m.From, 36, std::string(36, 'F'));
  SetField(m.Subject, 72, std::string(72, 'S'));
  const std::string expected = kNumberBytes + std::string(19, 'D') + '\0' + std::string(35, 'T') +
                               '\0' + std::string(35, 'F') + '\0' + std::string(71, 'S') + '\0';
  ASSERT_EQ(expected.size(), 178u);
  EXPECT_EQ(PacketMessage(m), expected);
}

// One character less in each field than above gives the same bytes, this time with nothing cut:
// 19, 35, 35 and 71 are the longest texts that fit.
TEST(PacketTest, FieldsOfTheLongestLengthStayWhole) {
  PktMessage m = Numbers();
  SetField(m.Date, 20, std::string(19, 'D'));
  SetField(m.Too, 36, std::string(35, 'T'));
  SetField(m.From, 36, std::string(35, 'F'));
  SetField(m.Subject, 72, std::string(71, 'S'));
  const std::string expected = kNumberBytes + std::string(19, 'D') + '\0' + std::string(35, 'T') +
                               '\0' + std::string(35, 'F') + '\0' + std::string(71, 'S') + '\0';
  EXPECT_EQ(PacketMessage(m), expected);
}

// The empty sender and subject still give a NUL each, since a reader finds the texts by counting
// NULs.
TEST(PacketTest, MessageWithOnlyTheAddressee) {
  PktMessage m = Numbers();
  SetField(m.Too, 36, "Sysop");
  EXPECT_EQ(PacketMessage(m),
            kNumberBytes + std::string(19, ' ') + std::string("\0Sysop\0\0\0", 9));
}

TEST(PacketTest, DecodeReadsBackWhatWasWritten) {
  PktMessage m = Numbers();
  SetField(m.Date, 20, "05 Jul 96  09:05:07");
  SetField(m.Too, 36, std::string(35, 'T'));
  SetField(m.From, 36, "Pat Example");
  SetField(m.Subject, 72, "");
  const std::string header = PacketMessage(m);
  // Message text follows the header, as in a packet, so used must stop at the header's end and not
  // at the end of the bytes.
  const std::string bytes = header + "Text follows\r";
  PktMessage back;
  size_t used = 0;
  ASSERT_TRUE(DecodePacketMessage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), back, used));
  EXPECT_EQ(used, header.size());
  EXPECT_EQ(back.OrigNode, m.OrigNode);
  EXPECT_EQ(back.DestNode, m.DestNode);
  EXPECT_EQ(back.OrigNet, m.OrigNet);
  EXPECT_EQ(back.DestNet, m.DestNet);
  EXPECT_EQ(back.Attr, m.Attr);
  EXPECT_EQ(back.Cost, m.Cost);
  EXPECT_EQ(FieldText(back.Date, 20), "05 Jul 96  09:05:07");
  EXPECT_EQ(FieldText(back.Too, 36), std::string(35, 'T'));
  EXPECT_EQ(FieldText(back.From, 36), "Pat Example");
  EXPECT_EQ(FieldText(back.Subject, 72), "");
}

TEST(PacketTest, DecodeRefusesBytesThatHoldNoWholeHeader) {
  // The texts take 5 + 3 + 5 + 5 = 18 bytes. The date is short and not padded, and the decoder
  // must accept it all the same.
  const std::string good = kNumberBytes + std::string("date\0to\0from\0subj\0", 18);
  struct Case {
    const char* What;
    // This member hides the function Bytes inside Case only, so the table below can still call the
    // function.
    std::string Bytes;
  } cases[] = {
      {"message type 3", Bytes({0x03, 0x00}) + good.substr(2)},
      {"shorter than the numbers", good.substr(0, 13)},
      {"subject without its NUL", good.substr(0, good.size() - 1)},
      {"no texts at all", kNumberBytes},
      {"a 20-character date", kNumberBytes + std::string(20, 'D') + std::string(4, '\0')},
      {"a 36-character addressee",
       kNumberBytes + std::string(1, '\0') + std::string(36, 'T') + std::string(3, '\0')},
      {"a 72-character subject",
       kNumberBytes + std::string(3, '\0') + std::string(72, 'S') + std::string(1, '\0')},
  };
  // Each case breaks one rule: the type must be 2, all 14 bytes of numbers must be there, and each
  // text needs its NUL within the field's size, so 20, 36 and 72 characters are one too many.
  for (const Case& c : cases) {
    PktMessage m;
    size_t used = 0;
    EXPECT_FALSE(DecodePacketMessage(reinterpret_cast<const unsigned char*>(c.Bytes.data()),
                                     c.Bytes.size(), m, used))
        << c.What;
  }
  PktMessage m;
  size_t used = 0;
  // The unbroken header must be accepted, which shows that the cases above are refused for their
  // own fault.
  EXPECT_TRUE(DecodePacketMessage(reinterpret_cast<const unsigned char*>(good.data()),
                                  good.size(), m, used));
  EXPECT_EQ(used, good.size());
}

}  // namespace
