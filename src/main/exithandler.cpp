// Fatal-error report.
#include "main/exithandler.h"

#include <cstring>

#include "kit/date.h"
#include "log/log.h"
#include "misc/program.h"
#include "misc/stamps.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/file.h"

// Turns a fatal error into console output, a log line and a report block, and picks the exit code.
// MyExit drives it: it sounds the console alarm, has LogFatalLine write to the log, then builds
// the report in memory from the text functions and appends it to the error file. The order
// matters, because a console failure or an empty LogFile ends the sequence before the report is
// written. Such failures do not leave MyExit as exceptions of these kinds but become exit codes,
// through HandlerCode or as the fixed 203.
std::string ErrorMessage(int code) {
  switch (code) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access code";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename accross drives";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case 150: return "Disk is write-protected";
    case 151: return "Unknown unit";
    case 152: return "Drive not ready";
    case 153: return "Unknown command";
    case 154: return "CRC error in data";
    case 155: return "Bad drive request structure";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector not found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 200: return "Division by zero";
    case 201: return "Range check error";
    case 202: return "Stack overflow error";
    case 203: return "Heap overflow error";
    case 204: return "Invalid pointer operation";
    case 205: return "Floating point overflow";
    case 206: return "Floating point underflow";
    case 207: return "Invalid floating point operation";
    case 208: return "Overlay manager not installed";
    case 209: return "Overlay file read error";
    case 210: return "Object not initialized";
    case 211: return "Call to abstract method";
    case 212: return "Stream Registration error";
    case 213: return "Collection Index out of range";
    case 214: return "Collection Overflow error";
    case 215: return "Arithmetic Overflow error";
    case 216: return "General Protection fault";
    default: return "Error unknown";
  }
}

// Sorts by range while ErrorMessage knows single codes, so a gap inside a range still gets a type:
// 7 is "DOS error" here and "Error unknown" there. Codes between the ranges, such as 50, are
// unknown to both.
std::string ErrorType(int code) {
  if (code >= 1 && code <= 17) return "DOS error";
  if (code >= 100 && code <= 106) return "I/O error";
  if (code >= 150 && code <= 162) return "Critical error";
  if (code >= 200 && code <= 216) return "Fatal error";
  return "Type of error unknown";
}

// The high 16 bits go before the colon and the low 16 after it, each high byte first: 0x12345678
// gives "1234:5678".
std::string LocationText(uint32_t location) {
  uint16_t seg = static_cast<uint16_t>(location >> 16);
  uint16_t ofs = static_cast<uint16_t>(location & 0xFFFF);
  return HexVal(static_cast<uint8_t>(seg >> 8)) + HexVal(static_cast<uint8_t>(seg & 0xFF)) + ":" +
         HexVal(static_cast<uint8_t>(ofs >> 8)) + HexVal(static_cast<uint8_t>(ofs & 0xFF));
}

namespace {

// The exit code of a failure inside the handler: never 0 or 2, which
// callers read as success and as "nothing to do".
int HandlerCode(int code) { return code == 0 || code == 2 ? 102 : code; }

// The log line of the fatal stop.  A log that cannot be written is named
// on the console with the system's reason, and the report still goes out.
void LogFatalLine() {
  if (LogFile.empty()) Fatal(102);  // no log set up yet: nothing to report to
  // A failed log write is caught here because MyExit's own handler would give up the report. The
  // console lines in the catch block are not covered, so an error raised by them does end in that
  // handler.
  try {
    Outlog('F', '!', "Unrecoverable error: Please review NMGATE.ERR");
  } catch (const FatalError& failed) {
    // An Errno of 0 means there is no system reason to quote, so the table text of the code is
    // used, such as "File access denied" for 5.
    const std::string reason =
        failed.Errno ? std::string(std::strerror(failed.Errno)) : ErrorMessage(failed.Code);
    ConsoleLine("  Log file " + LogFile + " cannot be written: " + reason);
    ConsoleFlush();
  }
}

}  // namespace

int MyExit(const FatalError& e, const std::string& reportDir) {
  try {
    ConsoleWrite("\x07 Fatal System Error\x07");
    ConsoleLine();
    ConsoleFlush();
    LogFatalLine();
    std::string report;
    // Collects the lines in memory, each ended by CR LF, so the file gets the whole block in one
    // append after the last line is built.
    auto line = [&](const std::string& s) { report += s + "\r\n"; };
    line(std::string(52, '-'));
    line("Error occured:     " + FullTime() + "  " + Date());
    line("Error code:        " + std::to_string(e.Code));
    line("Error type:        " + ErrorType(e.Code));
    line("Error message:     " + ErrorMessage(e.Code));
    line("Error location:    " + LocationText(e.Location));
    AppendToFile(reportDir + ErrorLogFN, report, true);
  } catch (const FatalError& second) {
    // Fatal(102) from LogFatalLine arrives here as well, which is how a run without a log ends
    // with 102.
    return HandlerCode(second.Code);
  } catch (const std::exception&) {
    // Running out of memory while the report is built ends here, with the same 203 that main uses
    // for std::bad_alloc.
    return 203;
  }
  // The same for each reported error; the original code is found in the report, not in the exit
  // code.
  return 89;
}
