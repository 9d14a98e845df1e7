// The short date and time stamps of the log and the error report.
#include <gtest/gtest.h>

#include <string>

#include "misc/stamps.h"

namespace {

// The year is cut to its last two digits, so 2000 and 2100 both give "00". The fourth field, the
// weekday, and the last one show in neither stamp.
TEST(Stamps, TwoDigitFieldsWithLeadingZeros) {
  struct Case {
    ClockTime t;
    std::string date, time;
  } cases[] = {
      {{1996, 7, 25, 4, 14, 3, 27, 0}, "07/25/96", "14:03:27"},
      {{2003, 1, 5, 0, 2, 5, 9, 99}, "01/05/03", "02:05:09"},
      {{2000, 12, 31, 0, 0, 0, 0, 0}, "12/31/00", "00:00:00"},
      {{2099, 10, 10, 6, 23, 59, 59, 50}, "10/10/99", "23:59:59"},
      {{2100, 2, 1, 1, 9, 10, 1, 0}, "02/01/00", "09:10:01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmallDate(c.t), c.date);
    EXPECT_EQ(FullTime(c.t), c.time);
  }
}

// Called without a time, both take the current clock, so only the shape can be checked.
TEST(Stamps, TheClockNowGivesEightCharacterStamps) {
  const std::string d = SmallDate(), t = FullTime();
  // The sizes are asserted first, because the lines below index into the strings.
  ASSERT_EQ(d.size(), 8u);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(d[2], '/');
  EXPECT_EQ(d[5], '/');
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
}

}  // namespace
