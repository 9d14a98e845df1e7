// Directory locks with flock, polled without blocking up to a time limit.
#include "platform/lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk.h"

namespace {

// Milliseconds of a monotonic clock.
long long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void Nap(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The descriptor to lock for a directory that is open as dirFd: its lock
// file (made when missing, opened read-only when it is not ours to write),
// or the directory itself where no lock file can be opened.
int LockTarget(const std::string& dir, int dirFd) {
  Disk& disk = TheDisk();
  const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + LockFileName;
  const int common = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = disk.Open(path, O_RDWR | O_CREAT | common, 0644);
  if (fd < 0) fd = disk.Open(path, O_RDONLY | common, 0);
  if (fd >= 0 && disk.IsRegular(fd) == 1) {
    disk.Close(dirFd);
    return fd;
  }
  if (fd >= 0) disk.Close(fd);  // a lock name that is no plain file: not ours
  return dirFd;
}

}  // namespace

LockState DirLock::Take(const std::vector<std::string>& dirs, int waitSeconds) {
  Release();
  Disk& disk = TheDisk();
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& dir : dirs) {
    int dirFd = disk.Open(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    struct stat st{};
    if (dirFd < 0 || ::fstat(dirFd, &st) != 0) {
      int err = errno;
      if (dirFd >= 0) disk.Close(dirFd);
      Release();
      errno = err;
      return LockState::Failed;
    }
    bool twice = false;
    for (const auto& id : seen) twice = twice || (id.first == st.st_dev && id.second == st.st_ino);
    if (twice) {
      disk.Close(dirFd);
      continue;
    }
    seen.emplace_back(st.st_dev, st.st_ino);
    fds_.push_back(LockTarget(dir, dirFd));
  }
  const long long deadline = NowMs() + static_cast<long long>(waitSeconds) * 1000;
  for (size_t i = 0; i < fds_.size();) {
    if (::flock(fds_[i], LOCK_EX | LOCK_NB) == 0) {
      ++i;
      continue;
    }
    int err = errno;
    if ((err != EWOULDBLOCK && err != EINTR) || NowMs() >= deadline) {
      Release();
      errno = err;
      return err == EWOULDBLOCK ? LockState::Busy : LockState::Failed;
    }
    Nap(50);
  }
  return LockState::Held;
}

void DirLock::Release() {
  for (int fd : fds_) TheDisk().Close(fd);  // closing the last open drops the lock
  fds_.clear();
}
