// Own executable path.
#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

// Asks the kernel for process facts, with argument 0 as the fallback for the path.
std::string OwnExecutablePath(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0 ? std::string(argv0) : std::string();
}

int OwnProcessId() { return static_cast<int>(::getpid()); }

bool ProcessExists(int pid) {
  // kill takes 0 and negative numbers for groups, not for one process.
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
