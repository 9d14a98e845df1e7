// Date and time stamps.
#include "misc/stamps.h"

#include "misc/text.h"

// Formats clock readings as fixed-column stamps; the versions without an argument read the clock
// and pass the reading on. The year keeps its last two digits, so 1996 gives "96".
std::string SmallDate(const ClockTime& t) {
  return IntStr(t.Month, 2) + "/" + IntStr(t.Day, 2) + "/" + IntStr(t.Year % 100, 2);
}

std::string FullTime(const ClockTime& t) {
  // The direct digit arithmetic below holds just for 0 to 99; other values take the general number
  // formatting.
  if (t.Hour < 0 || t.Hour > 99 || t.Minute < 0 || t.Minute > 99 || t.Second < 0 || t.Second > 99)
    return IntStr(t.Hour, 2) + ":" + IntStr(t.Minute, 2) + ":" + IntStr(t.Second, 2);
  const char text[8] = {char('0' + t.Hour / 10),   char('0' + t.Hour % 10),   ':',
                        char('0' + t.Minute / 10), char('0' + t.Minute % 10), ':',
                        char('0' + t.Second / 10), char('0' + t.Second % 10)};
  return std::string(text, 8);
}

std::string SmallDate() { return SmallDate(ClockNow()); }
std::string FullTime() { return FullTime(ClockNow()); }
