// Long date text.
#include "kit/date.h"

namespace {
// Sunday comes first, matching a WeekDay of 0.
const char* const kWeekDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",
                                 "May",     "June",     "July",      "August",
                                 "September", "October", "November", "December"};
}  // namespace

std::string DateText(const ClockTime& t) {
  // An out-of-range weekday becomes Sunday, keeping the index inside the table.
  int wd = (t.WeekDay >= 0 && t.WeekDay < 7) ? t.WeekDay : 0;
  // Months count from 1, so 7 gives index 6, July; 0 or 13 falls back to January.
  int mo = (t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0;
  return std::string(kWeekDays[wd]) + " " + kMonths[mo] + " " + std::to_string(t.Day) + ", " +
         std::to_string(t.Year);
}

std::string Date() { return DateText(ClockNow()); }
