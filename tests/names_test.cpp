// Base-36 names, temporary packet names, outbound packet names and the
// FidoNet date text.
#include "fidonet/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares names and date texts made from fixed numbers and clock times with tables of expected
// strings. base36 is tested first, as the outbound names of QName are put together from its
// three-digit groups. PacketName and MsgDateStamp are given times built by At, which leaves the
// weekday 0 because no expected text shows it. Called without a time they use the current one, so
// only the form of the result is checked.
ClockTime At(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  return ClockTime{year, month, day, 0, hour, minute, second, hundredths};
}

// 32767 is 25*1296 + 10*36 + 7, hence "PA7"; 46655 is the largest number three digits can hold.
TEST(NamesTest, Base36GivesThreeDigits) {
  const struct {
    int N;
    const char* Text;
  } cases[] = {{0, "000"},   {1, "001"},    {9, "009"},     {10, "00A"},   {35, "00Z"},
               {36, "010"},  {1295, "0ZZ"}, {1296, "100"},  {250, "06Y"},  {32767, "PA7"},
               {46655, "ZZZ"}};
  for (const auto& c : cases) EXPECT_EQ(base36(c.N), c.Text) << c.N;
}

// Zone and net stand before the dot and the node after it: net 234 is 6*36 + 18, "06I". A point
// other than 0 replaces all three, so point 7 of two different nodes gets the same name.
TEST(NamesTest, QNameOfNodesAndPoints) {
  const struct {
    char Kind;
    uint16_t Zone, Net, Node, Point;
    const char* Name;
  } cases[] = {
      {'T', 1, 234, 56, 0, "T-00106I.01K"},
      {'T', 2, 250, 10, 0, "T-00206Y.00A"},
      {'T', 2, 250, 99, 0, "T-00206Y.02R"},
      {'T', 0, 0, 0, 0, "T-000000.000"},
      {'T', 32767, 32767, 32767, 0, "T-PA7PA7.PA7"},
      {'T', 2, 250, 10, 7, "T-POINT.007"},
      {'T', 1, 1, 1, 7, "T-POINT.007"},
      {'T', 0, 0, 0, 36, "T-POINT.010"},
      {'X', 2, 250, 10, 0, "X-00206Y.00A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QName(c.Kind, c.Zone, c.Net, c.Node, c.Point), c.Name)
        << c.Zone << ":" << c.Net << "/" << c.Node << "." << c.Point;
}

// Day, hour and minute take two digits each; seconds and hundredths give only the first digit of
// their number written without a leading zero. 42.56 seconds end the name in "45". Different times
// can therefore share a name.
TEST(NamesTest, PacketNameFromTheClock) {
  const struct {
    ClockTime T;
    const char* Name;
  } cases[] = {
      {At(1996, 7, 1, 9, 5, 7, 3), "01090573.PKT"},
      {At(1996, 7, 31, 23, 59, 42, 56), "31235945.PKT"},
      {At(1996, 7, 5, 8, 3, 5, 0), "05080350.PKT"},   // 5 seconds give "5"
      {At(1996, 7, 5, 8, 3, 50, 0), "05080350.PKT"},  // and so do 50
      {At(1996, 7, 5, 8, 3, 0, 99), "05080309.PKT"},
      {At(1996, 7, 5, 8, 3, 10, 10), "05080311.PKT"},
      {At(1996, 7, 5, 8, 3, 9, 9), "05080399.PKT"},
      {At(2000, 12, 10, 0, 0, 59, 1), "10000051.PKT"},
  };
  for (const auto& c : cases) EXPECT_EQ(PacketName(c.T), c.Name);
}

TEST(NamesTest, PacketNameNowIsEightDigits) {
  const std::string name = PacketName();
  ASSERT_EQ(name.size(), 12u);
  EXPECT_EQ(name.substr(8), ".PKT");
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(name[i] >= '0' && name[i] <= '9') << name;
}

// Hundredths are dropped, not rounded: 7.99 seconds stay "07".
TEST(NamesTest, MsgDateStampFromTheClock) {
  const struct {
    ClockTime T;
    const char* Text;
  } cases[] = {
      {At(1996, 7, 5, 9, 5, 7, 99), "05 Jul 96  09:05:07"},
      {At(2000, 1, 1, 0, 0, 0, 0), "01 Jan 00  00:00:00"},
      {At(1999, 12, 31, 23, 59, 59, 0), "31 Dec 99  23:59:59"},
      {At(2026, 2, 14, 12, 30, 5, 0), "14 Feb 26  12:30:05"},
      {At(2003, 3, 10, 1, 2, 3, 0), "10 Mar 03  01:02:03"},
  };
  const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const auto& c : cases) EXPECT_EQ(MsgDateStamp(c.T), c.Text);
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(MsgDateStamp(At(1996, m, 15, 12, 0, 0, 0)),
              std::string("15 ") + months[m - 1] + " 96  12:00:00");
}

TEST(NamesTest, MsgDateStampNowIs19Characters) {
  EXPECT_EQ(MsgDateStamp().size(), 19u);
}

}  // namespace
