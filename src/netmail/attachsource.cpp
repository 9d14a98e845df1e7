// Opening and checking the source of an attached file.
#include "netmail/attachsource.h"

#include <cerrno>
#include <fcntl.h>

#include "netmail/folder.h"
#include "platform/fault.h"

std::string RefusalText(Refusal why) {
  switch (why) {
    case Refusal::Outside: return "Not inside an FTP inbound directory: refused.";
    case Refusal::OwnFile: return "One of the gateway's own files: refused.";
    case Refusal::NotRegular: return "Not a regular file: refused.";
    case Refusal::Link: return "A link: refused.";
    case Refusal::None: break;
  }
  return "";
}

bool InsideDirectory(std::string_view real, std::string_view dir) {
  if (dir.empty() || dir[0] != '/' || real.empty() || real[0] != '/') return false;
  if (dir == "/") return true;
  if (real.substr(0, dir.size()) != dir) return false;
  return real.size() == dir.size() || real[dir.size()] == '/';
}

namespace {

// For a file of one name, which name (real path) leads to it: "" when that
// cannot be told, or the name no longer leads to the file.
std::string OnlyName(const FileInfo& info, const std::string& name) {
  std::string real;
  FileInfo now;
  if (info.Links != 1 || !TheDisk().RealPath(name, real)) return "";
  if (TheDisk().PathInfo(real, false, now) != 0 || !now.Same(info)) return "";
  return real;
}

// True when a stored message of the netmail folder is that file, opened
// by name.  A file of one name is one when that name is a message name in
// the folder; a file of more names is looked for in the folder.
bool IsStoredMessage(const FileInfo& info, const std::string& name, const std::string& netPath) {
  Disk& disk = TheDisk();
  const std::string dir = netPath.empty() ? "/" : netPath;
  FileInfo folder;
  if (disk.PathInfo(dir, true, folder) != 0 || folder.Key.Dev != info.Key.Dev) return false;
  const std::string real = OnlyName(info, name);
  std::string realDir;
  if (!real.empty() && disk.RealPath(dir, realDir)) {
    bool leadingZero;
    const size_t slash = real.find_last_of('/');
    const std::string base = real.substr(slash + 1);
    return real.substr(0, slash) == (realDir == "/" ? "" : realDir) &&
           MessageNumber(base, leadingZero) >= 0;
  }
  bool found = false;
  disk.Walk(dir, [&](const DirItem& item) {
    bool leadingZero;
    FileInfo entry;
    if (found || item.IsDir || MessageNumber(item.Name, leadingZero) < 0) return;
    found = disk.PathInfo(dir + "/" + item.Name, false, entry) == 0 && entry.Same(info);
  });
  return found;
}

bool IsOwnFile(const FileInfo& info, const std::string& name, const AttachGuard& guard) {
  for (const std::string& own : guard.OwnFiles) {
    FileInfo file;
    if (!own.empty() && TheDisk().PathInfo(own, true, file) == 0 && file.Same(info)) return true;
  }
  return IsStoredMessage(info, name, guard.NetPath);
}

// A remote message's name: no link itself, and inside an inbound directory
// once resolved; the resolved name is the one opened and acted on.
Refusal CheckRemoteName(const std::string& name, const AttachGuard& guard, std::string& real) {
  FileInfo own;
  if (TheDisk().PathInfo(name, false, own) == 0 && own.Link()) return Refusal::Link;
  if (!TheDisk().RealPath(name, real)) return Refusal::None;  // cannot be read
  for (const std::string& dir : guard.InboundDirs)
    if (InsideDirectory(real, dir)) return Refusal::None;
  return Refusal::Outside;
}

// True when a resolved name still resolves to itself and leads to the file
// opened: no directory on the way was swapped for a link after it was
// resolved.
bool StillResolved(const std::string& real, const FileInfo& opened) {
  std::string again;
  FileInfo now;
  return TheDisk().RealPath(real, again) && again == real &&
         TheDisk().PathInfo(real, false, now) == 0 && now.Same(opened);
}

}  // namespace

AttachSource OpenAttachSource(const std::string& name, bool remote, const AttachGuard& guard) {
  AttachSource src;
  src.Path = name;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
  if (remote) {
    src.Path.clear();
    src.Why = CheckRemoteName(name, guard, src.Path);
    if (src.Why != Refusal::None || src.Path.empty()) return src;
    flags |= O_NOFOLLOW;  // swapped for a link since it was resolved
  }
  src.File = TryOpen(src.Path, flags);
  if (!src.File.IsOpen()) {
    if (remote && errno == ELOOP) src.Why = Refusal::Link;
    return src;
  }
  if (TheDisk().Info(src.File.Fd(), src.Info) != 0) FatalErrno(errno, IoKind::Read);
  if (remote && !StillResolved(src.Path, src.Info))
    src.Why = Refusal::Link;
  else if (IsOwnFile(src.Info, src.Path, guard))
    src.Why = Refusal::OwnFile;
  else if (!src.Info.Regular() && remote)
    src.Why = Refusal::NotRegular;
  src.Opened = src.Why == Refusal::None && src.Info.Regular();
  if (!src.Opened) src.File.Close();
  return src;
}

bool StillTheSame(const std::string& path, const FileInfo& info) {
  FileInfo now;
  return TheDisk().PathInfo(path, true, now) == 0 && now.Same(info);
}
