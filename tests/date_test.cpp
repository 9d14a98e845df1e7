// The kit's long date text.
#include <gtest/gtest.h>

#include <string>

#include "kit/date.h"

namespace {

// Checks DateText against fixed dates, with On filling in the same time of day for every row, none
// of which may show in the text. Weekdays count from 0 for Sunday and are passed in by hand.
ClockTime On(int year, int month, int day, int weekDay) {
  return ClockTime{year, month, day, weekDay, 14, 3, 27, 50};
}

TEST(DateText, WeekdayMonthDayCommaYear) {
  struct Case {
    ClockTime t;
    std::string want;
  } cases[] = {
      {On(1996, 7, 26, 5), "Friday July 26, 1996"},
      {On(1996, 7, 25, 4), "Thursday July 25, 1996"},
      {On(1996, 7, 5, 5), "Friday July 5, 1996"},
      {On(2000, 1, 1, 6), "Saturday January 1, 2000"},
      {On(2023, 12, 31, 0), "Sunday December 31, 2023"},
      {On(2024, 2, 12, 1), "Monday February 12, 2024"},
      {On(2024, 3, 5, 2), "Tuesday March 5, 2024"},
      {On(2024, 4, 10, 3), "Wednesday April 10, 2024"},
      {On(2024, 5, 9, 4), "Thursday May 9, 2024"},
      {On(2024, 6, 14, 5), "Friday June 14, 2024"},
      {On(2024, 8, 3, 6), "Saturday August 3, 2024"},
      {On(2024, 9, 1, 0), "Sunday September 1, 2024"},
      {On(2024, 10, 7, 1), "Monday October 7, 2024"},
      {On(2024, 11, 5, 2), "Tuesday November 5, 2024"},
  };
  // Together the rows cover all twelve months and all seven weekdays; July 5 shows that a day
  // below 10 gets no padding.
  for (const Case& c : cases) EXPECT_EQ(DateText(c.t), c.want);
}

}  // namespace
