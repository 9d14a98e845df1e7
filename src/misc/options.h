// The options of one run, set by the command line: the run flags and the
// paths of the configuration and the error report.
#pragma once
#include <string>

#include "misc/program.h"

// What the command line asked for.
struct RunOptions {
  bool TestMode = false;  // -T: nothing is deleted, killed or truncated
  bool Debug = false;     // -D: diagnostic lines on the console
  bool LogDebug = false;  // -V: diagnostic lines in the log
  std::string DefaultPath;                  // "" or a directory ending in "/"
  std::string ConfigFName = DefConfigFName;  // -C, as typed
};
