// Name watches over inotify: one notification descriptor per watch, read
// without waiting.
#include "platform/namewatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

int StartNameWatch(const std::string& path) {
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
