// File operations of the kit: existence, copying, sizes and name parts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// True when a directory entry of that name exists, of any kind.
bool Exist(const std::string& Filename);

// Why a directory cannot take new files from this user: "missing", "not a
// directory" or "not writable by this user"; "" when it can.
std::string DirectoryProblem(const std::string& path);

// The directory that holds a path, for opening it: "." for a bare name.
std::string DirectoryOf(const std::string& path);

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
// behind.  With NoReplace an existing target is never replaced.  Other
// read or write errors are fatal.
CopyStatus CopyFile(const std::string& SourceFile, const std::string& TargetFile,
                    bool NoReplace = false);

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
