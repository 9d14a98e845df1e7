// The command line of nmpost, the netmail writer: its options read into the
// letter to write, every value checked before anything touches the disk.
#pragma once
#include <string>
#include <vector>

#include "fidonet/letter.h"

// Exit codes of nmpost.
enum PostExit {
  PostWritten = 0,   // the message is in the folder
  PostBadValue = 1,  // an address, name, subject, flag or attached file refused
  PostUsage = 2,     // an unknown option, a missing option or a stray argument
  PostNoFolder = 3,  // the netmail folder is missing or not a directory
  PostNotWritten = 4 // the message could not be written (disk, lock, numbers)
};

// What the command line asks for.
struct PostRequest {
  bool Help = false, Version = false;
  std::string Folder;
  Letter Mail;                     // everything but the date, serial and text
  std::vector<std::string> Files;  // attached files, absolute paths
};

// Reads the options.  cwd makes relative paths of attached files absolute.
// PostWritten when the request is whole, else the exit code and, in error,
// the message that says what is wrong.
int ReadPostArgs(int argc, char** argv, const std::string& cwd, PostRequest& req,
                 std::string& error);

// The usage text of --help.
extern const char* const PostUsageText;
