// Placing a file under its final name without replacing: the no-replace
// rename, then a hard link, then a checked plain rename.
#include "kit/place.h"

#include <cerrno>

#include "platform/disk.h"

namespace {

// True when a failed rename says the file system has no no-replace rename
// (rather than that this name or this file is at fault).
bool NoRenameFlag(int err) {
  return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

// True when a failed link says the file system refuses hard links (FAT and
// many network and FUSE file systems answer EPERM).
bool NoHardLinks(int err) { return NoRenameFlag(err) || err == EPERM; }

// The link has given the file its final name; the temporary name goes.
PlaceResult DropTemp(Disk& disk, const std::string& temp) {
  if (disk.Unlink(temp) == 0 || errno == ENOENT) return {Placed::Done};
  return {Placed::Leftover, errno};
}

}  // namespace

PlaceResult PlaceFile(const std::string& temp, const std::string& final,
                      const std::function<bool()>& beforePlainRename) {
  Disk& disk = TheDisk();
  if (disk.RenameNoReplace(temp, final) == 0) return {Placed::Done};
  int err = errno;
  if (err == EEXIST) return {Placed::Taken, err};
  // Any other failure (EXDEV, EACCES, ENOENT...) a link cannot mend.
  if (!NoRenameFlag(err)) return {Placed::Failed, err};
  if (disk.Link(temp, final) == 0) return DropTemp(disk, temp);
  err = errno;
  if (err == EEXIST) return {Placed::Taken, err};
  if (!NoHardLinks(err) || !beforePlainRename) return {Placed::Failed, err};
  if (!beforePlainRename()) return {Placed::Failed, errno};
  if (disk.Exists(final)) return {Placed::Taken, EEXIST};
  if (disk.Rename(temp, final) != 0) return {Placed::Failed, errno};
  return {Placed::Done};
}
