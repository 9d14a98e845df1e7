// File operations of the kit: existence, copying, sizes and name parts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

// True when a directory entry of that name exists, of any kind.
bool Exist(const std::string& Filename);

// Why a directory cannot take new files from this user: "missing", "not a
// directory" or "not writable by this user"; "" when it can.
std::string DirectoryProblem(const std::string& path);

// The directory that holds a path, for opening it: "." for a bare name.
std::string DirectoryOf(const std::string& path);

// Asked before a file is placed by a check that its final name is free and
// a plain rename (a file system with neither the no-replace rename nor hard
// links): true when the run's lock makes that safe.  Empty: never.
using PlainRenameCheck = std::function<bool()>;

// How a copy ended.
enum class CopyStatus {
  Copied = 0,
  SameName = 1,      // the names are equal: nothing copied
  CannotRead = 2,    // the source cannot be opened for reading or is no regular file
  CannotCreate = 3,  // the target cannot be created (or exists, with NoReplace)
  DiskFull = 4,      // the target took fewer bytes than were read
  Exists = 9,        // the target name is taken (decided by the caller)
};

// Copies SourceFile's contents to TargetFile.  The copy is written under a
// temporary name beside the target, flushed to disk and renamed, so the
// target name never holds a partial file; a failed copy leaves nothing
// behind.  With NoReplace an existing target is never replaced (see
// kit/place: where the file system refuses the no-replace rename, a hard
// link, then, when plainRenameOk allows, a checked plain rename), and a copy
// that stands under its name while its hidden name could not be removed
// counts as copied (a later run removes the hidden name).  Other read or
// write errors are fatal.
CopyStatus CopyFile(const std::string& SourceFile, const std::string& TargetFile,
                    bool NoReplace = false, const PlainRenameCheck& plainRenameOk = {});

// Copies the whole contents of an open file (from its first byte, whatever
// its file position) to TargetFile as CopyFile does, never replacing an
// existing target.  The file copied is the one open, whatever its name now.
CopyStatus CopyOpenFile(int fd, const std::string& TargetFile,
                        const PlainRenameCheck& plainRenameOk = {});

// A hidden temporary name beside a path, in the same directory: it starts
// with "." and ends in ".tmp", so that no FTP client or tosser takes it for
// a packet or a file, and carries this process's id and the attempt.
std::string TempBeside(const std::string& path, unsigned attempt);

// Creates a fresh hidden temporary file beside a path, for reading and
// writing, that must be new and no link, with the permission bits given
// (less the umask); its descriptor (temp set to its name), or -1 with errno
// set.
int CreateTempBeside(const std::string& path, std::string& temp, mode_t mode = 0666);

// The process id that a hidden temporary name of this program carries, or
// 0 when the name is no such name.
int TempOwner(const std::string& name);


// The file's length in bytes; -1 when it cannot be opened for reading and
// writing.
int32_t File_Size(const std::string& Filename);

// The drive letter, upper-cased, when the directory part begins with a
// letter and ":"; otherwise "".
std::string File_Drive(std::string_view Full);

// The directory part without drive and colon, and without its trailing
// separator unless it is the root.
std::string File_Directory(std::string_view Full);

// The file name after the directory part, up to its first ".", cut to 8.
std::string File_Name(std::string_view Full);

// The file name's part after its first ".", cut to 3; "" without ".".
std::string File_Ext(std::string_view Full);
