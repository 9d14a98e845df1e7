// The disk interface: every file and directory operation of the program goes
// through one Disk object, so tests can put a disk of their own in its place.
// The calls follow POSIX: a negative result means failure with errno set.
#pragma once
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Which file a name or an open file is: its device and inode.
struct FileKey {
  dev_t Dev = 0;
  ino_t Ino = 0;
  bool operator==(const FileKey&) const = default;
};

// One entry of a directory listing.
struct DirItem {
  std::string Name;
  bool IsDir;
  bool IsRegular = true;  // a plain file (after following a link)
};

// What the system tells of one file: which file it is (device and inode)
// and its kind and permission bits.
struct FileInfo {
  FileKey Key;
  mode_t Mode = 0;
  unsigned long Links = 0;  // the number of names the file has
  long long Size = 0;       // bytes
  bool Regular() const;
  bool Directory() const;
  bool Link() const;
  // True when both are the same file.
  bool Same(const FileInfo& other) const { return Key == other.Key; }
};

// Operations on files and directories.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* buf, size_t len) = 0;
  virtual ssize_t Write(int fd, const void* buf, size_t len) = 0;
  virtual ssize_t PWrite(int fd, const void* buf, size_t len, off_t at) = 0;
  virtual int Close(int fd) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Truncate(int fd, off_t len) = 0;
  // Size of an open file, -1 on failure (through Info).
  off_t Size(int fd);
  // 1 when the open file is a regular file, 0 when not, -1 on failure
  // (through Info).
  int IsRegular(int fd);
  // What the open file is; -1 on failure.
  virtual int Info(int fd, FileInfo& out) = 0;
  // What the named file is, following a final link or not; -1 on failure.
  virtual int PathInfo(const std::string& path, bool followLinks, FileInfo& out) = 0;
  // The absolute name of a file with every ".", ".." and link resolved;
  // false (errno set) when it cannot be resolved.
  virtual bool RealPath(const std::string& path, std::string& out) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Renames, replacing an existing target.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Renames without replacing an existing target; fails with EEXIST then,
  // and with EINVAL, ENOSYS or EOPNOTSUPP where the file system has no
  // such rename (kit/place falls back for those).
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // A second name for a file (a hard link); fails with EEXIST when the new
  // name is taken.
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // True when a directory entry of that name exists, of any kind.
  virtual bool Exists(const std::string& path) = 0;
  // The entries of a directory; false when it cannot be read.
  virtual bool List(const std::string& dir, std::vector<DirItem>& out) = 0;
  // Hands each entry of a directory to visit, one at a time, without
  // holding the whole listing; false when it cannot be read.
  virtual bool Walk(const std::string& dir, const std::function<void(const DirItem&)>& visit) {
    std::vector<DirItem> items;
    if (!List(dir, items)) return false;
    for (const DirItem& item : items) visit(item);
    return true;
  }
  // Flushes a directory's entries to disk (after a rename into it).
  virtual int SyncDir(const std::string& dir) = 0;
  // Reads at an offset, leaving the file position alone.
  virtual ssize_t PRead(int fd, void* buf, size_t len, off_t at) = 0;
  // Whether this user may use the path as mode asks (R_OK, W_OK, X_OK);
  // 0 when so, -1 when not.  A disk that does not replace it asks the
  // system.
  virtual int Access(const std::string& path, int mode);

  // Starts writing a range of an open file out to the disk without waiting
  // for it, so a later Sync has less left to do; only a hint: a disk that
  // does not replace it does nothing, and its failure shows in the Sync.
  virtual void StartWriteBack(int fd, off_t from, off_t len);

  // Watches a name for coming to lead elsewhere (renamed, removed, another
  // file put in its place), so a caller can skip looking it up while
  // nothing happened: a watch number, or -1 when it is not watched.  A disk
  // that does not replace these watches nothing, and its callers look the
  // name up every time.
  virtual int WatchName(const std::string& path);
  // False only when surely nothing happened to the watched name since the
  // watch began or the last call that said true.
  virtual bool NameMayHaveChanged(int watch);
  virtual void EndWatch(int watch);
};

// The disk in use: the real one unless a test put another in place.
Disk& TheDisk();

// Puts a disk in place (nullptr restores the real one).
void SetDisk(Disk* disk);
