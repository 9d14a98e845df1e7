// The system clock, read as local date and time to hundredths of a second.
#pragma once

// One reading of the clock.
struct ClockTime {
  int Year;       // four digits
  int Month;      // 1..12
  int Day;        // 1..31
  int WeekDay;    // 0 = Sunday .. 6 = Saturday
  int Hour;       // 0..23
  int Minute;     // 0..59
  int Second;     // 0..59
  int Hundredths; // 0..99
};

// Reads the clock now.
ClockTime ClockNow();
