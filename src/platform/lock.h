// An exclusive lock on directories for one run: an flock on a lock file
// ".nmgate.lock" in each directory (a name no tosser, editor or FTP client
// takes for a message or a packet), or on the directory itself where no lock
// file can be made (a read-only directory).  The kernel drops the lock when
// the process ends, so a killed run leaves no stale lock behind.  Two opens
// conflict even in one process.
#pragma once
#include <string>
#include <vector>

// The lock file's name inside a locked directory.
inline const std::string LockFileName = ".nmgate.lock";

// What taking the locks came to.
enum class LockState { Held, Busy, Failed };

// The locks of one run, released when the object goes.
class DirLock {
 public:
  DirLock() = default;
  ~DirLock() { Release(); }
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

  // Locks every directory of dirs ("" is the current directory); one that
  // is named twice, under any name, is locked once.  Waits up to
  // waitSeconds for a lock that another holds, then gives Busy and holds
  // none; Failed (errno set) when a directory cannot be opened.
  LockState Take(const std::vector<std::string>& dirs, int waitSeconds);

  // Drops every lock held.
  void Release();

  bool Holds() const { return !fds_.empty(); }

 private:
  std::vector<int> fds_;
};
