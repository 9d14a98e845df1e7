// Orderly stops and fatal errors.  Both travel as exceptions up to main,
// which turns them into the process's exit code; nothing below main exits.
#pragma once
#include <cstdint>
#include <source_location>

// An orderly end of the run with the given exit code.
struct RunStop {
  int Code;
};

// A fatal run-time error: an error code of the exit-code table's error
// list and a stable number for the place in the program that raised it.
struct FatalError {
  int Code;
  uint32_t Location;
};

// Kinds of file operation, used to map errno to an error code.
enum class IoKind { Read, Write };

// A stable location number for a call site: the same site always gives the
// same number, whatever address the program is loaded at.
uint32_t SiteNumber(const std::source_location& where);

// Ends the run with exit code N.
[[noreturn]] void Terminate(int N);

// Raises a fatal error with the given code at the caller's site.
[[noreturn]] void Fatal(int code,
                        std::source_location where = std::source_location::current());

// Raises a fatal error for a failed file operation, mapping errno.
[[noreturn]] void FatalErrno(int err, IoKind kind,
                             std::source_location where = std::source_location::current());

// The error code for errno `err` after an operation of the given kind.
int ErrnoCode(int err, IoKind kind);
