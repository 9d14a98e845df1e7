/* A preloaded library that counts the file operations a process makes under
 * one directory tree and makes one of them fail, or kills the process there.
 *
 * Environment:
 *   FAULT_ROOT=dir        only operations on paths under dir (or relative
 *                         paths) and on descriptors opened from them count
 *   FAULT_AT=k            the k-th counted operation (from 1) is the fault
 *   FAULT_ERRNO=n         ... it fails with errno n and does nothing
 *   FAULT_KILL=1          ... instead the process kills itself with SIGKILL
 *                         before the operation is done
 *   FAULT_SHORT=1         ... instead, when it is a write of more than one
 *                         byte, only the first half is stored and its count
 *                         returned, and every later write through that
 *                         descriptor fails with the errno (a disk that fills
 *                         up in mid-write); other operations do not fail
 *   FAULT_COUNT_FILE=path the number of counted operations is written there
 *                         (decimal) when the process exits normally
 *   FAULT_NO_LINKS=1      a file system without the no-replace rename and
 *                         without hard links: under the tree every
 *                         renameat2 fails with EINVAL and every link with
 *                         EPERM (before they are counted)
 *   FAULT_SHORT_READ=n    every read of a descriptor opened from the tree
 *                         returns at most n bytes (as network and FUSE file
 *                         systems may)
 *   FAULT_REOPEN=path     an open of exactly this path opens FAULT_REOPEN_TO
 *   FAULT_REOPEN_TO=other instead: a file swapped for another after it was
 *                         listed
 *
 * File systems with fewer features, for every counted operation (the
 * operation is counted, then refused; FAULT_NO_LINKS above refuses first):
 *   FAULT_NO_RENAME2=1    a rename with RENAME_NOREPLACE fails with EINVAL, as
 *                         on file systems that do not have it (CIFS, FUSE)
 *   FAULT_NO_LINK=1       link and linkat fail with EPERM (no hard links)
 *   FAULT_UNLINK_FAIL=pat unlink and unlinkat of a path whose last component
 *                         matches the fnmatch pattern fail with
 *                         FAULT_UNLINK_ERRNO (default EACCES) and do nothing
 *   FAULT_SWAP=name:path  once a rename or link has made an entry whose last
 *                         component is name, that entry is replaced by a
 *                         symbolic link to path (a link planted in its place)
 *
 * Counted: open, openat, read, write, pwrite, close, fsync, fdatasync,
 * ftruncate, unlink, unlinkat, rename, renameat2, link, linkat,
 * syscall(SYS_renameat2);
 * stat, lstat, fstat, fstatat (and the older __xstat, __lxstat, __fxstat,
 * __fxstatat entry points); opendir, and readdir and closedir on a directory
 * stream opened from the tree.  Every readdir call counts, the one that
 * finds the end of the directory included, so a listing of n entries is n + 1
 * operations.  A readdir that is made to fail returns NULL with errno set and
 * leaves the stream where it was; an opendir, NULL with errno set.  A close or
 * closedir that is made to fail still releases the descriptor or stream, as
 * Linux does.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096

static char root[4096];
static size_t rootLen;
static long faultAt;
static int faultErrno = EIO;
static int faultKill;
static int faultShort, fullFd = -1;
static int noLinks;
static const char* countFile;
static size_t shortRead;
static const char* reopenFrom;
static const char* reopenTo;
static long counter;           /* shared by the program's threads */
static _Thread_local long step; /* the number of this thread's last operation */
static unsigned char tracked[MAX_FDS];
static int ready;
static int noRename2, noLink;
static const char* unlinkFail;
static int unlinkErrno = EACCES;
static char swapName[256], swapTarget[4096];

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

static void Setup(void) {
  if (ready) return;
  ready = 1;
  const char* r = getenv("FAULT_ROOT");
  if (r && *r && strlen(r) < sizeof root) {
    strcpy(root, r);
    rootLen = strlen(root);
    while (rootLen > 1 && root[rootLen - 1] == '/') root[--rootLen] = '\0';
  }
  const char* at = getenv("FAULT_AT");
  if (at) faultAt = atol(at);
  const char* e = getenv("FAULT_ERRNO");
  if (e && atoi(e) > 0) faultErrno = atoi(e);
  const char* k = getenv("FAULT_KILL");
  faultKill = k && *k == '1';
  const char* sh = getenv("FAULT_SHORT");
  faultShort = sh && *sh == '1';
  const char* nl = getenv("FAULT_NO_LINKS");
  noLinks = nl && *nl == '1';
  countFile = getenv("FAULT_COUNT_FILE");
  const char* v = getenv("FAULT_NO_RENAME2");
  noRename2 = v && *v == '1';
  v = getenv("FAULT_NO_LINK");
  noLink = v && *v == '1';
  unlinkFail = getenv("FAULT_UNLINK_FAIL");
  if (unlinkFail && !*unlinkFail) unlinkFail = NULL;
  v = getenv("FAULT_UNLINK_ERRNO");
  if (v && atoi(v) > 0) unlinkErrno = atoi(v);
  v = getenv("FAULT_SHORT_READ");
  if (v && atol(v) > 0) shortRead = (size_t)atol(v);
  reopenFrom = getenv("FAULT_REOPEN");
  reopenTo = getenv("FAULT_REOPEN_TO");
  v = getenv("FAULT_SWAP");
  const char* colon = v ? strchr(v, ':') : NULL;
  if (colon && (size_t)(colon - v) < sizeof swapName && strlen(colon + 1) < sizeof swapTarget) {
    memcpy(swapName, v, (size_t)(colon - v));
    swapName[colon - v] = '\0';
    strcpy(swapTarget, colon + 1);
  }
}

static const char* LastPart(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* A feature the file system of the tree lacks: -1 with errno set. */
static int Lacks(int lacking, int err) {
  if (!lacking) return 0;
  errno = err;
  return -1;
}

/* After a rename or link that made to: plants the link when asked. */
static void Swapped(int result, const char* to) {
  if (result != 0 || !swapName[0] || strcmp(LastPart(to), swapName) != 0) return;
  int (*realUnlink)(const char*) = (int (*)(const char*))Next("unlink");
  int (*realSymlink)(const char*, const char*) =
      (int (*)(const char*, const char*))Next("symlink");
  realUnlink(to);
  realSymlink(swapTarget, to);
  swapName[0] = '\0'; /* once */
}

__attribute__((constructor)) static void Init(void) { Setup(); }

__attribute__((destructor)) static void Report(void) {
  if (!countFile || !*countFile) return;
  int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))Next("open");
  ssize_t (*realWrite)(int, const void*, size_t) =
      (ssize_t (*)(int, const void*, size_t))Next("write");
  int (*realClose)(int) = (int (*)(int))Next("close");
  int fd = realOpen(countFile, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  char buf[32];
  int n = snprintf(buf, sizeof buf, "%ld\n", __atomic_load_n(&counter, __ATOMIC_SEQ_CST));
  if (realWrite(fd, buf, (size_t)n) != n) {
  }
  realClose(fd);
}

static int InTree(const char* path) {
  Setup();
  if (!rootLen || !path) return 0;
  if (path[0] != '/') return 1; /* the current directory lies in the tree */
  return strncmp(path, root, rootLen) == 0 && (path[rootLen] == '/' || path[rootLen] == '\0');
}

static int Tracked(int fd) { return fd >= 0 && fd < MAX_FDS && tracked[fd]; }

/* One counted operation: 0 to go on, -1 (errno set) when it is the fault. */
static int Step(void) {
  step = __atomic_add_fetch(&counter, 1, __ATOMIC_SEQ_CST);
  if (faultAt > 0 && step == faultAt && !faultShort) {
    if (faultKill) {
      kill(getpid(), SIGKILL);
      for (;;) pause();
    }
    errno = faultErrno;
    return -1;
  }
  return 0;
}

static int Opened(int fd) {
  if (fd >= 0 && fd < MAX_FDS) tracked[fd] = 1;
  return fd;
}

/* open and open64 take no directory (dirfd is then AT_FDCWD); the openat
 * forms do. */
static int OpenVia(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
  int counted = InTree(path) || (dirfd != AT_FDCWD && path[0] != '/' && Tracked(dirfd));
  if (counted && Step() != 0) return -1;
  if (reopenFrom && reopenTo && path && strcmp(path, reopenFrom) == 0) path = reopenTo;
  int fd;
  if (strcmp(name, "open") == 0 || strcmp(name, "open64") == 0) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))Next(name);
    fd = real(path, flags, mode);
  } else {
    int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))Next(name);
    fd = real(dirfd, path, flags, mode);
  }
  return counted ? Opened(fd) : fd;
}

#define MODE_ARG(flags, mode)                       \
  mode_t mode = 0;                                  \
  if ((flags) & (O_CREAT | __O_TMPFILE)) {          \
    va_list ap;                                     \
    va_start(ap, flags);                            \
    mode = (mode_t)va_arg(ap, int);                 \
    va_end(ap);                                     \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return OpenVia("open", AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return OpenVia("open64", AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return OpenVia("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  return OpenVia("openat64", dirfd, path, flags, mode);
}
int __open_2(const char* path, int flags) { return OpenVia("open", AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) {
  return OpenVia("open64", AT_FDCWD, path, flags, 0);
}

ssize_t read(int fd, void* buf, size_t len) {
  if (Tracked(fd) && Step() != 0) return -1;
  ssize_t (*real)(int, void*, size_t) = (ssize_t (*)(int, void*, size_t))Next("read");
  if (shortRead && Tracked(fd) && len > shortRead) len = shortRead;
  return real(fd, buf, len);
}

/* A counted write: 0 to go on, -1 (errno set) to fail, 1 to store only
 * the first half (FAULT_SHORT). */
static int WriteStep(int fd, size_t len) {
  if (Step() != 0) return -1;
  if (fd == fullFd) {
    errno = faultErrno;
    return -1;
  }
  if (faultShort && step == faultAt && len > 1) {
    fullFd = fd;
    return 1;
  }
  return 0;
}

ssize_t write(int fd, const void* buf, size_t len) {
  int step = Tracked(fd) ? WriteStep(fd, len) : 0;
  if (step < 0) return -1;
  ssize_t (*real)(int, const void*, size_t) = (ssize_t (*)(int, const void*, size_t))Next("write");
  return real(fd, buf, step ? len / 2 : len);
}

static ssize_t PWriteVia(const char* name, int fd, const void* buf, size_t len, off_t at) {
  int step = Tracked(fd) ? WriteStep(fd, len) : 0;
  if (step < 0) return -1;
  ssize_t (*real)(int, const void*, size_t, off_t) =
      (ssize_t (*)(int, const void*, size_t, off_t))Next(name);
  return real(fd, buf, step ? len / 2 : len, at);
}
ssize_t pwrite(int fd, const void* buf, size_t len, off_t at) {
  return PWriteVia("pwrite", fd, buf, len, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t len, off_t at) {
  return PWriteVia("pwrite64", fd, buf, len, at);
}

int close(int fd) {
  int (*real)(int) = (int (*)(int))Next("close");
  if (!Tracked(fd)) return real(fd);
  tracked[fd] = 0;
  if (fd == fullFd) fullFd = -1;
  if (Step() != 0) {
    int saved = errno;
    real(fd);
    errno = saved;
    return -1;
  }
  return real(fd);
}

static int FdCall(const char* name, int fd) {
  if (Tracked(fd) && Step() != 0) return -1;
  int (*real)(int) = (int (*)(int))Next(name);
  return real(fd);
}
int fsync(int fd) { return FdCall("fsync", fd); }
int fdatasync(int fd) { return FdCall("fdatasync", fd); }

static int TruncVia(const char* name, int fd, off_t len) {
  if (Tracked(fd) && Step() != 0) return -1;
  int (*real)(int, off_t) = (int (*)(int, off_t))Next(name);
  return real(fd, len);
}
int ftruncate(int fd, off_t len) { return TruncVia("ftruncate", fd, len); }
int ftruncate64(int fd, off_t len) { return TruncVia("ftruncate64", fd, len); }

static int UnlinkRefused(const char* path) {
  if (!unlinkFail || fnmatch(unlinkFail, LastPart(path), 0) != 0) return 0;
  errno = unlinkErrno;
  return -1;
}

int unlink(const char* path) {
  if (InTree(path) && (Step() != 0 || UnlinkRefused(path) != 0)) return -1;
  int (*real)(const char*) = (int (*)(const char*))Next("unlink");
  return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  int counted = (dirfd == AT_FDCWD || path[0] == '/') ? InTree(path) : Tracked(dirfd);
  if (counted && (Step() != 0 || UnlinkRefused(path) != 0)) return -1;
  int (*real)(int, const char*, int) = (int (*)(int, const char*, int))Next("unlinkat");
  return real(dirfd, path, flags);
}

static int TwoPaths(const char* name, const char* from, const char* to) {
  int counted = InTree(from) || InTree(to);
  if (counted && Step() != 0) return -1;
  if (counted && strcmp(name, "link") == 0 && Lacks(noLink, EPERM) != 0) return -1;
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next(name);
  int r = real(from, to);
  if (counted) Swapped(r, to);
  return r;
}
int rename(const char* from, const char* to) { return TwoPaths("rename", from, to); }
/* The refusals of a file system without hard links or the no-replace rename. */
static int Refused(const char* from, const char* to, int err) {
  if (!(InTree(from) || InTree(to)) || !noLinks) return 0;
  errno = err;
  return 1;
}

int link(const char* from, const char* to) {
  if (Refused(from, to, EPERM)) return -1;
  return TwoPaths("link", from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (Refused(from, to, EPERM)) return -1;
  int counted = InTree(from) || InTree(to);
  if (counted && (Step() != 0 || Lacks(noLink, EPERM) != 0)) return -1;
  int (*real)(int, const char*, int, const char*, int) =
      (int (*)(int, const char*, int, const char*, int))Next("linkat");
  int r = real(fromDir, from, toDir, to, flags);
  if (counted) Swapped(r, to);
  return r;
}

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (Refused(from, to, EINVAL)) return -1;
  int counted = InTree(from) || InTree(to);
  if (counted && (Step() != 0 || Lacks(noRename2 && (flags & RENAME_NOREPLACE), EINVAL) != 0))
    return -1;
  int (*real)(int, const char*, int, const char*, unsigned) =
      (int (*)(int, const char*, int, const char*, unsigned))Next("renameat2");
  int r = real(fromDir, from, toDir, to, flags);
  if (counted) Swapped(r, to);
  return r;
}

long syscall(long number, ...) {
  va_list ap;
  va_start(ap, number);
  long a[6];
  for (int i = 0; i < 6; ++i) a[i] = va_arg(ap, long);
  va_end(ap);
  long (*real)(long, ...) = (long (*)(long, ...))Next("syscall");
  if (number == SYS_renameat2) {
    const char* from = (const char*)a[1];
    const char* to = (const char*)a[3];
    if (Refused(from, to, EINVAL)) return -1;
    int counted = InTree(from) || InTree(to);
    if (counted && (Step() != 0 || Lacks(noRename2 && (a[4] & RENAME_NOREPLACE), EINVAL) != 0))
      return -1;
    long r = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    if (counted) Swapped((int)r, to);
    return r;
  }
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

/* The stat family.  A path counts as for open; fstat counts on a descriptor
 * opened from the tree; fstatat with an empty path and AT_EMPTY_PATH is an
 * fstat of its descriptor. */
static int AtCounted(int dirfd, const char* path, int flags) {
  if (path && path[0] == '\0' && (flags & AT_EMPTY_PATH)) return Tracked(dirfd);
  if (dirfd == AT_FDCWD || (path && path[0] == '/')) return InTree(path);
  return Tracked(dirfd);
}

static int PathStat(const char* name, const char* path, struct stat* st) {
  if (InTree(path) && Step() != 0) return -1;
  int (*real)(const char*, struct stat*) = (int (*)(const char*, struct stat*))Next(name);
  return real(path, st);
}
int stat(const char* path, struct stat* st) { return PathStat("stat", path, st); }
int stat64(const char* path, struct stat64* st) {
  return PathStat("stat64", path, (struct stat*)st);
}
int lstat(const char* path, struct stat* st) { return PathStat("lstat", path, st); }
int lstat64(const char* path, struct stat64* st) {
  return PathStat("lstat64", path, (struct stat*)st);
}

static int FdStat(const char* name, int fd, struct stat* st) {
  if (Tracked(fd) && Step() != 0) return -1;
  int (*real)(int, struct stat*) = (int (*)(int, struct stat*))Next(name);
  return real(fd, st);
}
int fstat(int fd, struct stat* st) { return FdStat("fstat", fd, st); }
int fstat64(int fd, struct stat64* st) { return FdStat("fstat64", fd, (struct stat*)st); }

static int AtStat(const char* name, int dirfd, const char* path, struct stat* st, int flags) {
  if (AtCounted(dirfd, path, flags) && Step() != 0) return -1;
  int (*real)(int, const char*, struct stat*, int) =
      (int (*)(int, const char*, struct stat*, int))Next(name);
  return real(dirfd, path, st, flags);
}
int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  return AtStat("fstatat", dirfd, path, st, flags);
}
int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
  return AtStat("fstatat64", dirfd, path, (struct stat*)st, flags);
}

/* The versioned entry points that programs built against an older C library
 * call instead. */
static int XPathStat(const char* name, int ver, const char* path, struct stat* st) {
  if (InTree(path) && Step() != 0) return -1;
  int (*real)(int, const char*, struct stat*) =
      (int (*)(int, const char*, struct stat*))Next(name);
  return real(ver, path, st);
}
int __xstat(int ver, const char* path, struct stat* st) {
  return XPathStat("__xstat", ver, path, st);
}
int __xstat64(int ver, const char* path, struct stat64* st) {
  return XPathStat("__xstat64", ver, path, (struct stat*)st);
}
int __lxstat(int ver, const char* path, struct stat* st) {
  return XPathStat("__lxstat", ver, path, st);
}
int __lxstat64(int ver, const char* path, struct stat64* st) {
  return XPathStat("__lxstat64", ver, path, (struct stat*)st);
}
static int XFdStat(const char* name, int ver, int fd, struct stat* st) {
  if (Tracked(fd) && Step() != 0) return -1;
  int (*real)(int, int, struct stat*) = (int (*)(int, int, struct stat*))Next(name);
  return real(ver, fd, st);
}
int __fxstat(int ver, int fd, struct stat* st) { return XFdStat("__fxstat", ver, fd, st); }
int __fxstat64(int ver, int fd, struct stat64* st) {
  return XFdStat("__fxstat64", ver, fd, (struct stat*)st);
}
static int XAtStat(const char* name, int ver, int dirfd, const char* path, struct stat* st,
                   int flags) {
  if (AtCounted(dirfd, path, flags) && Step() != 0) return -1;
  int (*real)(int, int, const char*, struct stat*, int) =
      (int (*)(int, int, const char*, struct stat*, int))Next(name);
  return real(ver, dirfd, path, st, flags);
}
int __fxstatat(int ver, int dirfd, const char* path, struct stat* st, int flags) {
  return XAtStat("__fxstatat", ver, dirfd, path, st, flags);
}
int __fxstatat64(int ver, int dirfd, const char* path, struct stat64* st, int flags) {
  return XAtStat("__fxstatat64", ver, dirfd, path, (struct stat*)st, flags);
}

/* Directory streams opened from the tree.  The C library opens and reads
 * the directory's descriptor inside, so the stream itself is what counts. */
#define MAX_DIRS 64
static DIR* trackedDirs[MAX_DIRS];

static int DirSlot(DIR* d) {
  for (int i = 0; d && i < MAX_DIRS; ++i)
    if (trackedDirs[i] == d) return i;
  return -1;
}

DIR* opendir(const char* path) {
  int counted = InTree(path);
  if (counted && Step() != 0) return NULL;
  DIR* (*real)(const char*) = (DIR * (*)(const char*)) Next("opendir");
  DIR* d = real(path);
  if (counted && d)
    for (int i = 0; i < MAX_DIRS; ++i)
      if (!trackedDirs[i]) {
        trackedDirs[i] = d;
        break;
      }
  return d;
}

static void* ReadVia(const char* name, DIR* d) {
  if (DirSlot(d) >= 0 && Step() != 0) return NULL;
  void* (*real)(DIR*) = (void* (*)(DIR*))Next(name);
  return real(d);
}
struct dirent* readdir(DIR* d) { return (struct dirent*)ReadVia("readdir", d); }
struct dirent64* readdir64(DIR* d) { return (struct dirent64*)ReadVia("readdir64", d); }

int closedir(DIR* d) {
  int (*real)(DIR*) = (int (*)(DIR*))Next("closedir");
  int slot = DirSlot(d);
  if (slot < 0) return real(d);
  trackedDirs[slot] = NULL;
  if (Step() != 0) {
    int saved = errno;
    real(d);
    errno = saved;
    return -1;
  }
  return real(d);
}
