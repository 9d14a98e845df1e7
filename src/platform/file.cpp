// Checked file operations over the disk interface.
#include "platform/file.h"

#include <cerrno>

#include "platform/disk.h"
#include "platform/fault.h"

// Wraps descriptors from TheDisk() in handles that own them, and turns failed calls into
// FatalErrno with the caller's place. Read goes through TryRead, and Write and WriteAt share
// WriteAll, so the loops over short transfers stand in one place each. When an error is raised
// between open and close, as in AppendToFile, the handle's destructor closes the descriptor.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) TheDisk().Close(fd_);
    fd_ = other.fd_;
    // Ownership moves: with the number left in both handles, the second destructor would close it
    // again.
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) TheDisk().Close(fd_);
}

long long FileHandle::TryRead(void* buf, size_t len) {
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < len) {
    ssize_t n = TheDisk().Read(fd_, p + got, len - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long long>(got);
}

size_t FileHandle::Read(void* buf, size_t len, CallSite where) {
  const long long got = TryRead(buf, len);
  if (got < 0) FatalErrno(errno, IoKind::Read, where);
  return static_cast<size_t>(got);
}

void FileHandle::Write(std::string_view bytes, CallSite where) { WriteAll(bytes, -1, where); }

void FileHandle::WriteAt(std::string_view bytes, long long at, CallSite where) {
  WriteAll(bytes, at, where);
}

void FileHandle::WriteAll(std::string_view bytes, long long at, CallSite where) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = at < 0 ? TheDisk().Write(fd_, p, left)
                       : TheDisk().PWrite(fd_, p, left, static_cast<off_t>(at));
    if (n < 0) FatalErrno(errno, IoKind::Write, where);
    // A write of 0 bytes sets no errno and would loop forever, so it is reported as a full disk.
    if (n == 0) FatalErrno(ENOSPC, IoKind::Write, where);
    p += n;
    // With 10 bytes at offset 100 and 4 written, the next round writes 6 at 104; a negative at
    // stays as it is.
    if (at >= 0) at += n;
    left -= static_cast<size_t>(n);
  }
}

void FileHandle::Sync(CallSite where) {
  if (TheDisk().Sync(fd_) != 0) FatalErrno(errno, IoKind::Write, where);
}

void FileHandle::Close(CallSite where) {
  int fd = fd_;
  // Cleared before the close, so that the destructor does not close the number again when the
  // failure is raised.
  fd_ = -1;
  if (TheDisk().Close(fd) != 0) FatalErrno(errno, IoKind::Write, where);
}

FileHandle OpenOrFail(const std::string& path, int flags, CallSite where) {
  int fd = TheDisk().Open(path, flags, 0666);
  if (fd < 0)
    FatalErrno(errno, (flags & (O_WRONLY | O_RDWR)) ? IoKind::Write : IoKind::Read, where);
  return FileHandle(fd);
}

FileHandle TryOpen(const std::string& path, int flags) {
  return FileHandle(TheDisk().Open(path, flags, 0666));
}

void AppendToFile(const std::string& path, std::string_view bytes, bool create,
                  CallSite where) {
  FileHandle f = OpenOrFail(path, O_WRONLY | O_APPEND | (create ? O_CREAT : 0), where);
  f.Write(bytes, where);
  f.Close(where);
}

void EraseOrFail(const std::string& path, CallSite where) {
  if (TheDisk().Unlink(path) != 0) FatalErrno(errno, IoKind::Write, where);
}
