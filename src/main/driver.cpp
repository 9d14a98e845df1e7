// The fixed order of a run.
#include "main/driver.h"

#include <cerrno>
#include <fcntl.h>

#include "config/readconfig.h"
#include "kit/files.h"
#include "log/log.h"
#include "main/check.h"
#include "main/cmdline.h"
#include "main/finalise.h"
#include "main/routequery.h"
#include "main/runstart.h"
#include "main/summary.h"
#include "misc/program.h"
#include "netmail/dryrun.h"
#include "netmail/feedpackets.h"
#include "netmail/folder.h"
#include "netmail/scan.h"
#include "platform/console.h"
#include "platform/disk.h"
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

// Makes sure the log file exists; a new log starts with an empty line.  The
// log is named first, so that a log that cannot be created is named in the
// fatal-error report.
void SetUpLog(const std::string& name) {
  LogFile = name;
  FileHandle log = TryOpen(name, O_WRONLY | O_APPEND);
  if (!log.IsOpen()) {
    StatusMsg(" Creating system log");
    log = OpenOrFail(name, O_WRONLY | O_CREAT | O_TRUNC);
    log.Write("\r\n");
  }
  log.Close();
}

// What the attach step must know: the gateway's own files (the run's lock
// files among them), the netmail folder, and the FTP inbound directories resolved to real paths (one that
// cannot be resolved holds no file).
AttachGuard GuardFor(const Config& cfg, const RunOptions& opts) {
  AttachGuard guard;
  guard.OwnFiles = {ConfigPath(opts), cfg.LogFName, opts.DefaultPath + ErrorLogFN,
                    cfg.NetPath + "/" + LockFileName, LockFileName};
  guard.NetPath = cfg.NetPath;
  std::vector<std::string> inbound = {cfg.FTPInPath};
  for (size_t n = 1; n < cfg.Feeds.size() && cfg.Feeds[n].Defined; ++n) {
    guard.OwnFiles.push_back(cfg.Feeds[n].TmpPktFN);
    inbound.push_back(cfg.Feeds[n].FTPInPath);
  }
  for (const std::string& dir : inbound) {
    std::string real;
    if (!dir.empty() && TheDisk().RealPath(dir, real)) guard.InboundDirs.push_back(real);
  }
  return guard;
}

}  // namespace

int RunGateway(RunOptions& opts, const std::vector<std::string>& args) {
  LogFile.clear();
  CloseLog();
  ConsoleLine();
  ConsoleLine(PrgName + " - v" + Version);
  ConsoleLine("Compiled: " + CompileDate);
  ProcessCommandLine(args, opts);

  ConsoleLine();
  ConsoleLine("Obtaining configuration information ...");
  ConsoleLine();
  ConfigNotes notes;
  const Config cfg = ReadConfig(opts, &notes);
  // The sysop's tools read and show; they write nothing, not even the log.
  if (opts.Mode == RunMode::Check) return CheckConfig(cfg, notes, opts);
  if (opts.Mode == RunMode::Route) return RouteQuery(cfg, notes, opts.Addresses);
  if (opts.Mode == RunMode::DryRun)
    return DryRun(cfg, opts, FindHighMsg(cfg.NetPath), GuardFor(cfg, opts));

  SetUpLog(cfg.LogFName);
  Outlog('E', ' ', "");
  Outlog('F', 'B', "");
  if (int err = FolderError(cfg.NetPath)) RefuseFolder(cfg.NetPath, err);
  // From here to the end of the run no other run works on this folder or
  // in this directory: the listing, the leftover check, the packets and
  // their placing are this run's alone.  (Taken after the log is set up,
  // so that a run that finds the lock held can say so there.)
  DirLock lock;
  HoldRunLock(lock, cfg);
  const PlainRenameCheck locked = [&lock] { return lock.Holds(); };
  TidyStaleCopies(cfg);
  const FolderListing folder = FindHighMsg(cfg.NetPath);
  if (folder.Error) RefuseFolder(cfg.NetPath, folder.Error);
  SettingsSummary(cfg, opts);
  MessageCount(folder);

  PacketTable packets;
  ScanResult scan;
  if (folder.HighMsg > 0)
    scan = ScanNetMail(cfg, opts, folder, packets, GuardFor(cfg, opts), locked);
  if (scan.DidSomething) return FinalisePackets(cfg, packets);
  DropEmptyPackets(packets);
  ConsoleLine();
  return 2;
}
