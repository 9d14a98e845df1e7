// System clock reading.
#include "platform/clock.h"

#include <ctime>

ClockTime ClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The calendar fields change once a second; the conversion is kept for
  // the second it was made in, as a run reads the clock for every line.
  static time_t lastSecs = -1;
  static tm t{};
  time_t secs = ts.tv_sec;
  if (secs != lastSecs) {
    localtime_r(&secs, &t);
    lastSecs = secs;
  }
  ClockTime c;
  c.Year = t.tm_year + 1900;
  c.Month = t.tm_mon + 1;
  c.Day = t.tm_mday;
  c.WeekDay = t.tm_wday;
  c.Hour = t.tm_hour;
  c.Minute = t.tm_min;
  c.Second = t.tm_sec > 59 ? 59 : t.tm_sec;
  c.Hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return c;
}
