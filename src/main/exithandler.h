// The fatal-error handler: the console alarm, the log line and the report
// appended to NMGATE.ERR.
#pragma once
#include <string>

#include "platform/fault.h"

// The report's message text for an error code.
std::string ErrorMessage(int code);
// The report's error type for an error code.
std::string ErrorType(int code);
// "SSSS:OOOO" for a location number.
std::string LocationText(uint32_t location);

// Reports a fatal error and gives the exit code: 89, or the code of a
// failure inside the handler itself (then no report is written; 102 where
// that code would be 0 or 2).  A log that cannot be written is named on
// the console with the reason and the report still goes out; before any
// log is set up (while the configuration is read) the run ends with 102
// and no report.  The report goes to NMGATE.ERR in reportDir ("" or
// ending in "/").
int MyExit(const FatalError& e, const std::string& reportDir);
