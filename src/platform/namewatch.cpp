// Name watches over inotify: one notification descriptor per watch, read
// without waiting.
#include "platform/namewatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// True on a file system that other machines can change too (network and
// cluster file systems, and FUSE, which may be either): the notifications
// tell only of changes made on this machine, so such a name is not watched.
bool SharedWithOtherMachines(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
      return true;
    default:
      return false;
  }
}

}  // namespace

int StartNameWatch(const std::string& path) {
  if (SharedWithOtherMachines(path)) return -1;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  // The file itself: renamed, its last name removed, or a name of it
  // removed (the link count changes); and every change of its directory's
  // entries, which covers a file or link renamed over the name.
  const size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::inotify_add_watch(fd, path.c_str(), IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB) < 0 ||
      ::inotify_add_watch(fd, dir.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF |
                              IN_DELETE_SELF | IN_ONLYDIR) < 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool NameWatchFired(int watch) {
  alignas(inotify_event) char events[4096];
  ssize_t n = ::read(watch, events, sizeof events);
  if (n < 0 && errno == EAGAIN) return false;
  // Something came (or the watch cannot be read): take everything waiting,
  // so that the next call tells only of what happens from now on.
  while (n > 0) n = ::read(watch, events, sizeof events);
  return true;
}

void EndNameWatch(int watch) {
  if (watch >= 0) ::close(watch);
}
