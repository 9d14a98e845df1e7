// Kit file operations and path parts.
#include "kit/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "kit/place.h"
#include "platform/disk.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/process.h"

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempBeside(const std::string& path, unsigned attempt) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return dir + ".nmgate-" + std::to_string(OwnProcessId()) + "-" + std::to_string(attempt) +
         ".tmp";
}

int TempOwner(const std::string& name) {
  const std::string head = ".nmgate-", tail = ".tmp";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  const std::string mid = name.substr(head.size(), name.size() - head.size() - tail.size());
  const size_t dash = mid.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == mid.size()) return 0;
  for (size_t i = 0; i < mid.size(); ++i)
    if (i != dash && (mid[i] < '0' || mid[i] > '9')) return 0;
  return std::stoi(mid.substr(0, dash));
}

bool Exist(const std::string& Filename) {
  if (Filename.empty()) return false;
  return TheDisk().Exists(Filename);
}

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Position just after the directory part (after drive and last separator).
size_t NameStart(std::string_view Full) {
  size_t start = 0;
  if (Full.size() >= 2 && Full[1] == ':' &&
      ((Full[0] >= 'A' && Full[0] <= 'Z') || (Full[0] >= 'a' && Full[0] <= 'z')))
    start = 2;
  for (size_t i = start; i < Full.size(); ++i)
    if (IsSep(Full[i])) start = i + 1;
  return start;
}

}  // namespace

// It must be new and no link, so that nothing planted under that name can
// redirect the write to another file.
int CreateTempBeside(const std::string& path, std::string& temp, mode_t mode) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = TempBeside(path, attempt);
    int fd = TheDisk().Open(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

namespace {

// Removes the temporary copy after a failed write, flush or close: a full
// disk is a status, any other failure fatal.
CopyStatus DropTemp(FileHandle& out, const std::string& temp, int err, CallSite where = {}) {
  Disk& disk = TheDisk();
  if (out.IsOpen()) disk.Close(out.Release());
  disk.Unlink(temp);
  if (err == ENOSPC || err == EDQUOT) return CopyStatus::DiskFull;
  FatalErrno(err, IoKind::Write, where);
}

// Copies every byte of in to out, read on from the file position or, with
// fromStart, read at offsets from the first byte; the errno of a failed
// write, 0 when all went.  A failed read is fatal after the temporary copy
// is removed.
int CopyBytes(int in, FileHandle& out, const std::string& temp, bool fromStart) {
  Disk& disk = TheDisk();
  char block[65536];
  off_t at = 0;
  for (;;) {
    ssize_t got = fromStart ? disk.PRead(in, block, sizeof block, at)
                            : disk.Read(in, block, sizeof block);
    if (got < 0) {
      int err = errno;
      disk.Close(out.Release());
      disk.Unlink(temp);
      FatalErrno(err, IoKind::Read);
    }
    if (got == 0) return 0;
    at += got;
    for (size_t done = 0; done < static_cast<size_t>(got);) {
      ssize_t put = disk.Write(out.Fd(), block + done, static_cast<size_t>(got) - done);
      if (put <= 0) return put == 0 ? ENOSPC : errno;
      done += static_cast<size_t>(put);
    }
  }
}

// Writes the bytes of in to a fresh hidden copy beside the target, flushes
// it and gives it the target's name.  The copy gets the source's permission
// bits (0666 at most), so it is never readable by more users than the
// source.
CopyStatus CopyInto(int in, bool fromStart, const std::string& TargetFile, bool NoReplace,
                    const PlainRenameCheck& plainRenameOk) {
  Disk& disk = TheDisk();
  FileInfo source;
  if (disk.Info(in, source) != 0) FatalErrno(errno, IoKind::Read);
  std::string temp;
  FileHandle out(CreateTempBeside(TargetFile, temp, source.Mode & 0666));
  if (!out.IsOpen()) return CopyStatus::CannotCreate;
  if (int err = CopyBytes(in, out, temp, fromStart)) return DropTemp(out, temp, err);
  if (disk.Sync(out.Fd()) != 0) return DropTemp(out, temp, errno);
  if (disk.Close(out.Release()) != 0) return DropTemp(out, temp, errno);
  if (NoReplace) {
    // Placed with a leftover second name: the copy stands, the hidden name
    // is only a name too many (removed by a later run's tidy-up).
    Placed p = PlaceFile(temp, TargetFile, plainRenameOk).Outcome;
    if (p == Placed::Taken || p == Placed::Failed) {
      disk.Unlink(temp);
      return CopyStatus::CannotCreate;
    }
  } else if (disk.Rename(temp, TargetFile) != 0) {
    disk.Unlink(temp);
    return CopyStatus::CannotCreate;
  }
  disk.SyncDir(DirectoryOf(TargetFile));  // best effort: the file is in place already
  return CopyStatus::Copied;
}

}  // namespace

CopyStatus CopyFile(const std::string& SourceFile, const std::string& TargetFile,
                    bool NoReplace, const PlainRenameCheck& plainRenameOk) {
  if (SourceFile == TargetFile) return CopyStatus::SameName;
  FileHandle in = TryOpen(SourceFile, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!in.IsOpen()) return CopyStatus::CannotRead;
  int regular = TheDisk().IsRegular(in.Fd());
  if (regular < 0) FatalErrno(errno, IoKind::Read);
  if (regular == 0) return CopyStatus::CannotRead;
  CopyStatus status = CopyInto(in.Fd(), false, TargetFile, NoReplace, plainRenameOk);
  in.Close();
  return status;
}

CopyStatus CopyOpenFile(int fd, const std::string& TargetFile,
                        const PlainRenameCheck& plainRenameOk) {
  return CopyInto(fd, true, TargetFile, true, plainRenameOk);
}

int32_t File_Size(const std::string& Filename) {
  FileHandle f = TryOpen(Filename, O_RDWR);
  if (!f.IsOpen()) return -1;
  off_t size = TheDisk().Size(f.Fd());
  f.Close();
  if (size < 0 || size > INT32_MAX) return -1;
  return static_cast<int32_t>(size);
}

std::string File_Drive(std::string_view Full) {
  size_t start = NameStart(Full);
  std::string_view dir = Full.substr(0, start);
  if (dir.size() >= 2 && dir[1] == ':' &&
      ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z'))) {
    char c = dir[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::string(1, c);
  }
  return "";
}

std::string File_Directory(std::string_view Full) {
  size_t start = NameStart(Full);
  std::string_view dir = Full.substr(0, start);
  if (dir.size() >= 2 && dir[1] == ':' &&
      ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z')))
    dir.remove_prefix(2);
  if (dir.size() > 1 && IsSep(dir.back())) dir.remove_suffix(1);
  return std::string(dir);
}

std::string File_Name(std::string_view Full) {
  std::string_view name = Full.substr(NameStart(Full));
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name.substr(0, 8));
}

std::string File_Ext(std::string_view Full) {
  std::string_view name = Full.substr(NameStart(Full));
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  return std::string(name.substr(dot + 1, 3));
}

std::string DirectoryProblem(const std::string& path) {
  FileInfo st;
  if (path.empty() || TheDisk().PathInfo(path, true, st) != 0) return "missing";
  if (!st.Directory()) return "not a directory";
  if (TheDisk().Access(path, W_OK) != 0) return "not writable by this user";
  return "";
}
