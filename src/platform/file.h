// Files opened for one operation: a handle that closes itself on the way out
// of a failure, and checked operations that raise a fatal error on failure.
#pragma once
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <string_view>

#include "platform/fault.h"

// An open file.  Close() reports a failed close; the destructor only tidies
// up after an error has already been raised.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Gives up the descriptor without closing it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Reads up to len bytes; stops early only at the end of the file.
  size_t Read(void* buf, size_t len,
              CallSite where = {});
  // The same, raising nothing: the bytes read, or -1 (errno set) when a
  // read failed.
  long long TryRead(void* buf, size_t len);
  // Writes every byte or raises a fatal error.
  void Write(std::string_view bytes,
             CallSite where = {});
  // Writes every byte at the given offset or raises a fatal error.
  void WriteAt(std::string_view bytes, long long at,
               CallSite where = {});
  void Sync(CallSite where = {});
  void Close(CallSite where = {});

 private:
  // Writes every byte, at the file position (at < 0) or at the offset.
  void WriteAll(std::string_view bytes, long long at, CallSite where);

  int fd_ = -1;
};

// Opens a file; a failure is a fatal error with the errno's code.
FileHandle OpenOrFail(const std::string& path, int flags,
                      CallSite where = {});

// Opens a file; a failure gives a handle that is not open, errno set.
FileHandle TryOpen(const std::string& path, int flags);

// Appends one whole text to a file, creating it when asked: open, one
// write, close.  Every failure is fatal.
void AppendToFile(const std::string& path, std::string_view bytes, bool create,
                  CallSite where = {});

// Deletes a file; a failure is fatal.
void EraseOrFail(const std::string& path,
                 CallSite where = {});
