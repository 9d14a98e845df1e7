// Tidying up after killed runs.
#include "kit/stale.h"

#include <vector>

#include "kit/files.h"
#include "platform/disk.h"
#include "platform/process.h"

// Lists a directory and unlinks each non-directory entry whose name carries the pid of another
// process that no longer exists, counting the successes.
int RemoveStaleCopies(const std::string& dir) {
  Disk& disk = TheDisk();
  std::vector<DirItem> items;
  if (!disk.List(dir.empty() ? "." : dir, items)) return 0;
  const std::string prefix = dir.empty() || dir == "." ? "" : dir == "/" ? "/" : dir + "/";
  int removed = 0;
  for (const DirItem& item : items) {
    const int pid = TempOwner(item.Name);
    // A pid reused by an unrelated process keeps its file for now.
    if (pid == 0 || item.IsDir || pid == OwnProcessId() || ProcessExists(pid)) continue;
    const std::string path = prefix + item.Name;
    if (disk.Unlink(path) == 0) ++removed;
  }
  return removed;
}
