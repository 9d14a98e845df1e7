// The source of an attached file: which names a message may have copied,
// opened once and checked on the open descriptor, so that the file copied
// is the file checked.  A message that came from another system (no LOCAL
// bit) may only name files inside an FTP inbound directory; no message may
// name one of the gateway's own files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/file.h"

// What the driver tells the attach step about the run.
struct AttachGuard {
  // The gateway's own files (configuration, log, error report, temporary
  // packets), as the run names them; compared by device and inode.
  std::vector<std::string> OwnFiles;
  // The netmail folder: every stored message in it is an own file too.
  std::string NetPath;
  // The FTP inbound directories as real paths (absolute, no links).
  std::vector<std::string> InboundDirs;
};

// Why a named file is not copied, beyond a plain failure to read it.
enum class Refusal {
  None,
  Outside,     // a remote message's name outside every inbound directory
  OwnFile,     // one of the gateway's own files
  NotRegular,  // a remote message's name for a directory, device or pipe
  Link,        // a remote message's name that is a link
};

// The line that says why, for a refusal other than None.
std::string RefusalText(Refusal why);

// An attached file opened for copying.
struct AttachSource {
  FileHandle File;     // open for reading when Opened
  FileInfo Info;       // what the descriptor is
  std::string Path;    // the name that KFS and TFS act on
  bool Opened = false;
  Refusal Why = Refusal::None;
};

// True when the absolute path real lies inside the directory dir (itself
// absolute and resolved), or is that directory.
bool InsideDirectory(std::string_view real, std::string_view dir);

// Opens the file a subject names and checks it; Opened is false when it
// cannot be read or is refused (Why says which).
AttachSource OpenAttachSource(const std::string& name, bool remote, const AttachGuard& guard);

// True when the named file (following links) is still the file described
// by info, so that KFS and TFS act on the very file that was copied.
bool StillTheSame(const std::string& path, const FileInfo& info);
