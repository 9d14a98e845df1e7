// Short date and time stamps of the log and the error report.
#pragma once
#include <string>

#include "platform/clock.h"

// "MM/DD/YY" for the reading.
std::string SmallDate(const ClockTime& t);
// "HH:MM:SS" for the reading.
std::string FullTime(const ClockTime& t);
// The same for the clock now.
std::string SmallDate();
std::string FullTime();
