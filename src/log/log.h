// The activity log and console status lines.  The log is opened, written,
// flushed and closed for every line, so nothing is lost when a run stops.
#pragma once
#include <string>
#include <string_view>

#include "platform/clock.h"

// The log file's name once the driver has set the log up; "" before.
extern std::string LogFile;

// The log line for a style, entry mark and text at the given time, without
// its line end: 'D' date, time and text; 'F', 'I', 'M' mark, time and text
// (mark 'B' the begin line of a run); 'E' the empty line; other styles the
// text alone.  Cut to 255 characters.
std::string LogLine(char Style, char EntryType, std::string_view S, const ClockTime& t);

// Appends one line to the log, CR LF ended.  Before the log is set up this
// is a fatal error (code 102, file not assigned).
void Outlog(char Style, char EntryType, std::string_view S);

// The console status line: CR, 0xFE, a blank, the trimmed text.
void StatusMsg(std::string_view S);
