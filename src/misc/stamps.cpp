// Date and time stamps.
#include "misc/stamps.h"

#include "misc/text.h"

std::string SmallDate(const ClockTime& t) {
  return IntStr(t.Month, 2) + "/" + IntStr(t.Day, 2) + "/" + IntStr(t.Year % 100, 2);
}

std::string FullTime(const ClockTime& t) {
  auto two = [](int v) { return std::string{char('0' + v / 10 % 10), char('0' + v % 10)}; };
  if (t.Hour < 0 || t.Hour > 99 || t.Minute < 0 || t.Minute > 99 || t.Second < 0 || t.Second > 99)
    return IntStr(t.Hour, 2) + ":" + IntStr(t.Minute, 2) + ":" + IntStr(t.Second, 2);
  return two(t.Hour) + ":" + two(t.Minute) + ":" + two(t.Second);
}

std::string SmallDate() { return SmallDate(ClockNow()); }
std::string FullTime() { return FullTime(ClockNow()); }
