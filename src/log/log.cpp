// Activity log lines.
#include "log/log.h"

#include "kit/date.h"
#include "kit/strings.h"
#include "misc/program.h"
#include "misc/stamps.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/file.h"

std::string LogFile;

namespace {

// "----------  Thu 25 Jul 96, NMGATE 0.82" and the beta sign.
std::string BeginLine(const ClockTime& t) {
  std::string date = DateText(t);
  std::string weekday = ExtractWords(1, 1, date);
  std::string month = ExtractWords(2, 1, date);
  std::string day = ExtractWords(3, 1, date);
  std::string year = ExtractWords(4, 1, date);
  if (!day.empty() && day.back() == ',') day.pop_back();
  return "----------  " + First(3, weekday) + " " + day + " " + First(3, month) + " " +
         year.substr(year.size() >= 4 ? 2 : 0, 2) + ", " + PrgName + " " + Version;
}

}  // namespace

std::string LogLine(char Style, char EntryType, std::string_view S, const ClockTime& t) {
  std::string line;
  switch (Style) {
    case 'D':
      line = SmallDate(t) + " " + FullTime(t) + "  " + std::string(S);
      break;
    case 'F':
    case 'I':
    case 'M':
      if (EntryType == 'B') {
        line = BeginLine(t);
      } else {
        line.reserve(12 + S.size());
        line.push_back(EntryType);
        line.push_back(' ');
        line += FullTime(t);
        line += "  ";
        line += S;
      }
      break;
    case 'E':
      break;
    default:
      line = std::string(S);
  }
  if (line.size() > 255) line.resize(255);
  return line;
}

void Outlog(char Style, char EntryType, std::string_view S) {
  if (LogFile.empty()) Fatal(102);
  std::string line = LogLine(Style, EntryType, S, ClockNow());
  line += "\r\n";
  AppendToFile(LogFile, line, false);
}

void StatusMsg(std::string_view S) {
  std::string line = "\r\xFE ";
  line += Trim(S);
  ConsoleLine(line);
}
