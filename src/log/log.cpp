// Activity log lines.
#include "log/log.h"

#include <cerrno>
#include <fcntl.h>

#include "kit/date.h"
#include "kit/strings.h"
#include "misc/program.h"
#include "misc/stamps.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/disk.h"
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

namespace {

// The log file held open between lines.
struct HeldLog {
  std::string Name;  // the LogFile it was opened for
  FileHandle File;
  FileKey Key;       // which file it is
  int Watch = -1;    // the disk's watch on the name, -1 when none
};

// Never destroyed: at the process's end the disk it would close the log
// through may be gone already, and the kernel closes the descriptor.
HeldLog& Held() {
  static HeldLog* held = new HeldLog;
  return *held;
}

void Unwatch(HeldLog& h) {
  TheDisk().EndWatch(h.Watch);
  h.Watch = -1;
}

// The open log for LogFile: opened on first use, and again (created when
// missing) when the name no longer leads to the file held.  The name is
// looked up only when its watch tells of a change, or when it has none.
FileHandle& LogHandle() {
  HeldLog& h = Held();
  Disk& disk = TheDisk();
  if (h.File.IsOpen()) {
    if (h.Name == LogFile && h.Watch >= 0 && !disk.NameMayHaveChanged(h.Watch)) return h.File;
    FileInfo now;
    if (h.Name == LogFile && disk.PathInfo(LogFile, true, now) == 0 && now.Key == h.Key)
      return h.File;
    Unwatch(h);
    disk.Close(h.File.Release());
  }
  const bool again = h.Name == LogFile;  // rotated: the file is made anew
  h.File = OpenOrFail(LogFile, O_WRONLY | O_APPEND | (again ? O_CREAT : 0));
  FileInfo info;
  if (disk.Info(h.File.Fd(), info) != 0) FatalErrno(errno, IoKind::Write);
  h.Key = info.Key;
  h.Name = LogFile;
  // The watch begins after the opening: the name is looked up once more, so
  // a change in between is not missed (then the next line looks it up).
  h.Watch = disk.WatchName(LogFile);
  FileInfo named;
  if (h.Watch >= 0 && (disk.PathInfo(LogFile, true, named) != 0 || !(named.Key == h.Key)))
    Unwatch(h);
  return h.File;
}

// Appends finished lines to the log.
void AppendLog(std::string_view bytes) {
  if (LogFile.empty()) Fatal(102);
  LogHandle().Write(bytes);
}

}  // namespace

void Outlog(char Style, char EntryType, std::string_view S) {
  std::string line = LogLine(Style, EntryType, S, ClockNow());
  line += "\r\n";
  AppendLog(line);
}

void OutlogLines(std::initializer_list<LogEntry> lines) {
  const ClockTime now = ClockNow();
  std::string bytes;
  for (const LogEntry& e : lines) {
    bytes += LogLine(e.Style, e.EntryType, e.S, now);
    bytes += "\r\n";
  }
  AppendLog(bytes);
}

void CloseLog() {
  HeldLog& h = Held();
  Unwatch(h);
  if (h.File.IsOpen()) TheDisk().Close(h.File.Release());
  h.Name.clear();
}

void StatusMsg(std::string_view S) {
  std::string line = "\r\xFE ";
  line += Trim(S);
  ConsoleLine(line);
}
