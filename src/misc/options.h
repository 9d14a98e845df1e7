// The options of one run, set by the command line: the run flags, the paths
// of the configuration and the error report, and which of the sysop's tools
// (if any) the program is asked to be instead of a run.
#pragma once
#include <string>
#include <vector>

#include "misc/program.h"

// What the program does: a gateway run, or a tool that only reads.
enum class RunMode {
  Run,     // the gateway run
  Check,   // --check: read the configuration and report on it
  Route,   // --route: the feed of each address given
  DryRun,  // --dry-run: what a run would do with each message
};

// What the command line asked for.
struct RunOptions {
  bool TestMode = false;  // -T: nothing is deleted, killed or truncated
  bool Debug = false;     // -D: diagnostic lines on the console
  bool LogDebug = false;  // -V: diagnostic lines in the log
  std::string DefaultPath;                  // "" or a directory ending in "/"
  std::string ConfigFName = DefConfigFName;  // -C, as typed
  RunMode Mode = RunMode::Run;
  std::vector<std::string> Addresses;  // --route: the addresses asked about
};
