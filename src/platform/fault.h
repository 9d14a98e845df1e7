// Orderly stops and fatal errors.  Both travel as exceptions up to main,
// which turns them into the process's exit code; nothing below main exits.
#pragma once
#include <cstdint>

// An orderly end of the run with the given exit code.
struct RunStop {
  int Code;
};

// A fatal run-time error: an error code of the exit-code table's error
// list and a stable number for the place in the program that raised it.
struct FatalError {
  int Code;
  uint32_t Location;
  int Errno = 0;  // the system's error number behind it, 0 when none
};

// The place in the program that raises a fatal error: the file and line of
// the call, taken where a function with a defaulted CallSite is called.
struct CallSite {
  const char* File;
  unsigned Line;
  CallSite(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
      : File(file), Line(line) {}
};

// Kinds of file operation, used to map errno to an error code.
enum class IoKind { Read, Write };

// A stable location number for a call site: the same site always gives the
// same number, whatever address the program is loaded at.
uint32_t SiteNumber(const CallSite& where);

// Ends the run with exit code N.
[[noreturn]] void Terminate(int N);

// Raises a fatal error with the given code at the caller's site.
[[noreturn]] void Fatal(int code,
                        CallSite where = {});

// Raises a fatal error for a failed file operation, mapping errno.
[[noreturn]] void FatalErrno(int err, IoKind kind,
                             CallSite where = {});

// The error code for errno `err` after an operation of the given kind.
int ErrnoCode(int err, IoKind kind);
