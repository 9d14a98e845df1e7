// The checks before the scan.
#include "main/runstart.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>

#include "kit/stale.h"
#include "log/log.h"
#include "netmail/folder.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"

// Stops a run that cannot work on its directories and clears leftovers from those it will write
// to. FolderError probes the netmail folder and gives an errno that RefuseFolder can report;
// HoldRunLock ends the run itself when the lock is not obtained. Both endings write the log and
// console lines before Terminate.
void RefuseFolder(const std::string& netPath, int err) {
  const std::string text =
      "Netmail folder " + FolderPath(netPath) + " cannot be read: " + std::strerror(err);
  Outlog('F', '!', text);
  ConsoleLine("! " + text);
  Terminate(254);
}

int FolderError(const std::string& netPath) {
  Disk& disk = TheDisk();
  const int fd = disk.Open(FolderPath(netPath), O_RDONLY | O_DIRECTORY, 0);
  // EIO stands in for an errno of 0, because a result of 0 would tell the caller that the folder
  // opened.
  if (fd < 0) return errno ? errno : EIO;
  disk.Close(fd);
  return 0;
}

void HoldRunLock(DirLock& lock, const Config& cfg) {
  const LockState state = lock.Take({FolderPath(cfg.NetPath), ""}, RunLockWaitSeconds);
  if (state == LockState::Held) return;
  // Saved at once, since building the text below can change errno.
  const int err = errno;
  const std::string text =
      state == LockState::Busy
          ? "Another NMGATE run is working here: nothing changed."
          : "Cannot lock netmail folder " + FolderPath(cfg.NetPath) +
                " and the current directory: " + std::strerror(err);
  Outlog('F', '!', text);
  ConsoleLine("! " + text);
  Terminate(state == LockState::Busy ? 2 : 254);
}

void TidyStaleCopies(const Config& cfg) {
  // A set, so feeds that share an outbound path, or use ".", have it tidied once.
  std::set<std::string> dirs{"."};
  for (int n = 1; n <= MAXFEEDS && cfg.Feeds[n].Defined; ++n) {
    const std::string& out = cfg.Feeds[n].FTPOutPath;
    dirs.insert(out.empty() ? "/" : out);  // packets go to FTPOutPath + "/" + name
  }
  for (const std::string& dir : dirs) RemoveStaleCopies(dir);
}
