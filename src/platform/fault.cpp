// Stop and fatal-error helpers.
#include "platform/fault.h"

#include <cerrno>
#include <cstring>

#include "platform/hash.h"

uint32_t SiteNumber(const CallSite& where) {
  // The file name's last component and the line: stable across builds from
  // different directories and across load addresses.
  const char* file = where.File;
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  uint32_t h = FnvBytes(FnvOffset, reinterpret_cast<const unsigned char*>(base), std::strlen(base));
  return FnvWord(h, where.Line);
}

void Terminate(int N) { throw RunStop{N}; }

void Fatal(int code, CallSite where) {
  throw FatalError{code, SiteNumber(where)};
}

int ErrnoCode(int err, IoKind kind) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOSPC:
    case EDQUOT: return 101;
    case ERANGE: return 201;
    case ENOMEM: return 203;
    default: return kind == IoKind::Read ? 100 : 101;
  }
}

void FatalErrno(int err, IoKind kind, CallSite where) {
  throw FatalError{ErrnoCode(err, kind), SiteNumber(where), err};
}
