// Date and time stamps.
#include "misc/stamps.h"

#include "misc/text.h"

std::string SmallDate(const ClockTime& t) {
  return IntStr(t.Month, 2) + "/" + IntStr(t.Day, 2) + "/" + IntStr(t.Year % 100, 2);
}

std::string FullTime(const ClockTime& t) {
  return IntStr(t.Hour, 2) + ":" + IntStr(t.Minute, 2) + ":" + IntStr(t.Second, 2);
}

std::string SmallDate() { return SmallDate(ClockNow()); }
std::string FullTime() { return FullTime(ClockNow()); }
