// The real disk over POSIX calls.
#include "platform/disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/namewatch.h"

// Carries out file and directory operations through direct system calls and reports failure as
// they do, mostly as a negative result with errno left set. Callers reach a disk through TheDisk,
// which returns the one given to SetDisk or else a RealDisk made on first use. Size and IsRegular
// rest on the virtual Info, so they also work on a replacement disk. The base-class defaults near
// the end let a disk omit the optional calls.
bool FileInfo::Regular() const { return S_ISREG(Mode); }
off_t Disk::Size(int fd) {
  FileInfo info;
  return Info(fd, info) == 0 ? static_cast<off_t>(info.Size) : -1;
}

// Test the result against 1: the -1 of a failed Info would also count as true in a plain
// condition.
int Disk::IsRegular(int fd) {
  FileInfo info;
  if (Info(fd, info) != 0) return -1;
  return info.Regular() ? 1 : 0;
}

bool FileInfo::Directory() const { return S_ISDIR(Mode); }
// Never true after PathInfo with followLinks set, since stat describes the link's target.
bool FileInfo::Link() const { return S_ISLNK(Mode); }

namespace {

// Inode numbers are unique only within one device, so the key needs both.
void Fill(const struct stat& st, FileInfo& out) {
  out.Key = FileKey{st.st_dev, st.st_ino};
  out.Links = static_cast<unsigned long>(st.st_nlink);
  out.Mode = st.st_mode;
  out.Size = static_cast<long long>(st.st_size);
}

class RealDisk : public Disk {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    int fd;
    // O_CLOEXEC is added to the caller's flags so that programs started later do not inherit the
    // descriptor.
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
  }
  ssize_t Read(int fd, void* buf, size_t len) override {
    ssize_t n;
    // Only an interrupted call is repeated; a short count goes back as it is, so a caller that
    // needs all len bytes must loop.
    do n = ::read(fd, buf, len);
    while (n < 0 && errno == EINTR);
    return n;
  }
  ssize_t Write(int fd, const void* buf, size_t len) override {
    ssize_t n;
    do n = ::write(fd, buf, len);
    while (n < 0 && errno == EINTR);
    return n;
  }
  ssize_t PWrite(int fd, const void* buf, size_t len, off_t at) override {
    ssize_t n;
    do n = ::pwrite(fd, buf, len, at);
    while (n < 0 && errno == EINTR);
    return n;
  }
  // Not repeated on EINTR: Linux has already released the descriptor by then, and its number may
  // belong to another file.
  int Close(int fd) override { return ::close(fd); }
  int Sync(int fd) override { return ::fsync(fd); }
  int Truncate(int fd, off_t len) override { return ::ftruncate(fd, len); }
  int Info(int fd, FileInfo& out) override {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    Fill(st, out);
    return 0;
  }
  int PathInfo(const std::string& path, bool followLinks, FileInfo& out) override {
    struct stat st;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return -1;
    Fill(st, out);
    return 0;
  }
  bool RealPath(const std::string& path, std::string& out) override {
    // Given a null buffer, realpath allocates the result with malloc, hence the free after
    // copying.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    out = real;
    std::free(real);
    return true;
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
#ifdef SYS_renameat2
    long r = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                       1 /* RENAME_NOREPLACE */);
    return r == 0 ? 0 : -1;
#else
    // Reports the same error as a kernel without the call, so callers need only one fallback.
    errno = ENOSYS;
    return -1;
#endif
  }
  int Link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str());
  }
  bool Exists(const std::string& path) override {
    struct stat st;
    // lstat makes a link whose target is gone still count as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
  }
  bool List(const std::string& dir, std::vector<DirItem>& out) override {
    // Appends without clearing out, and "." and ".." are among the entries.
    return Walk(dir, [&](const DirItem& item) { out.push_back(item); });
  }
  bool Walk(const std::string& dir, const std::function<void(const DirItem&)>& visit) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    // One item is reused for all entries, so visit must copy whatever it keeps.
    DirItem item{"", false, false};
    while (dirent* e = ::readdir(d)) {
      item.Name = e->d_name;
      item.IsDir = e->d_type == DT_DIR;
      item.IsRegular = e->d_type == DT_REG;
      // Some file systems give no type, and a link must be judged by its target: a link to a
      // directory gets IsDir true, while a dangling link keeps both flags false.
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat st;
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + e->d_name;
        if (::stat(full.c_str(), &st) == 0) {
          item.IsDir = S_ISDIR(st.st_mode);
          item.IsRegular = S_ISREG(st.st_mode);
        }
      }
      visit(item);
    }
    ::closedir(d);
    return true;
  }
  int SyncDir(const std::string& dir) override {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = ::fsync(fd);
    // close may overwrite errno, so the value from fsync is kept across it.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return r;
  }
  ssize_t PRead(int fd, void* buf, size_t len, off_t at) override {
    ssize_t n;
    do n = ::pread(fd, buf, len, at);
    while (n < 0 && errno == EINTR);
    return n;
  }
  void StartWriteBack(int fd, off_t from, off_t len) override {
    ::sync_file_range(fd, from, len, SYNC_FILE_RANGE_WRITE);
  }
  int WatchName(const std::string& path) override { return StartNameWatch(path); }
  bool NameMayHaveChanged(int watch) override { return NameWatchFired(watch); }
  void EndWatch(int watch) override { EndNameWatch(watch); }
};

// Never destroyed: files held open in other static objects (the log) are
// closed through it while the program exits, after function statics are
// gone.
RealDisk& Real() {
  static RealDisk* disk = new RealDisk;
  return *disk;
}

Disk* current = nullptr;

}  // namespace


// access checks the real user and group IDs, not the effective ones.
int Disk::Access(const std::string& path, int mode) { return ::access(path.c_str(), mode); }

void Disk::StartWriteBack(int, off_t, off_t) {}
int Disk::WatchName(const std::string&) { return -1; }
// Claiming a possible change is the cautious answer: it costs a lookup but never hides a change.
bool Disk::NameMayHaveChanged(int) { return true; }
void Disk::EndWatch(int) {}

Disk& TheDisk() { return current ? *current : Real(); }

// The pointer is not owned: the disk must outlive its use here, and references taken earlier from
// TheDisk still lead to the previous disk.
void SetDisk(Disk* disk) { current = disk; }
