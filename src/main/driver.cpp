// The fixed order of a run.
#include "main/driver.h"

#include <cerrno>
#include <fcntl.h>

#include "config/readconfig.h"
#include "config/settings.h"
#include "kit/files.h"
#include "log/log.h"
#include "main/cmdline.h"
#include "main/finalise.h"
#include "main/summary.h"
#include "misc/program.h"
#include "netmail/folder.h"
#include "netmail/scan.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/file.h"

std::string ProgramDirectory(const std::string& ownPath) {
  std::string drive = File_Drive(ownPath);
  std::string dir = File_Directory(ownPath);
  if (!drive.empty()) {
    std::string path = drive + ":" + dir;
    if (path.back() != '\\') path += '\\';
    return path;
  }
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  return dir;
}

namespace {

// Makes sure the log file exists; a new log starts with an empty line.
void SetUpLog() {
  FileHandle log = TryOpen(LogFName, O_WRONLY | O_APPEND);
  if (!log.IsOpen()) {
    StatusMsg(" Creating system log");
    log = OpenOrFail(LogFName, O_WRONLY | O_CREAT | O_TRUNC);
    log.Write("\r\n");
  }
  log.Close();
  LogFile = LogFName;
}

}  // namespace

void RunGateway(const std::string& ownPath, const std::vector<std::string>& args) {
  Debug = LogDebug = DidSomething = false;
  DefaultPath = ProgramDirectory(ownPath);
  ConfigFName = DefConfigFName;

  ConsoleLine();
  ConsoleLine(PrgName + " - v" + Version);
  ConsoleLine("Compiled: " + CompileDate);
  ProcessCommandLine(args);

  ConsoleLine();
  ConsoleLine("Obtaining configuration information ...");
  ConsoleLine();
  ReadConfig();

  SetUpLog();
  FindHighMsg();
  Outlog('E', ' ', "");
  Outlog('F', 'B', "");
  SettingsSummary();
  MessageCount();

  if (HighMsg > 0) ScanNetMail();
  if (DidSomething) FinalisePackets();
  DropEmptyPackets();
  ConsoleLine();
  Terminate(2);
}
