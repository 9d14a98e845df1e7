// The activity log and console status lines.  Every line (or the lines of
// one event together) reaches the log file with one write as it happens, so
// nothing is lost when a run stops.  The file stays open between lines; a
// log renamed or removed meanwhile (log rotation) is written afresh.
#pragma once
#include <initializer_list>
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

// One log line of an event.
struct LogEntry {
  char Style, EntryType;
  std::string_view S;
};

// Appends the lines of one event with a single write, in order.
void OutlogLines(std::initializer_list<LogEntry> lines);

// Closes the log file held open between lines (at the end of a run).
void CloseLog();

// The console status line: CR, 0xFE, a blank, the trimmed text.
void StatusMsg(std::string_view S);
