// The kit's long date text.
#pragma once
#include <string>

#include "platform/clock.h"

// "Friday July 26, 1996" for the given clock reading.
std::string DateText(const ClockTime& t);

// The current date as "Friday July 26, 1996".
std::string Date();
