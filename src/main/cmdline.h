// The command line: -C, -D, -H, -P, -T, -V after "-" or "/", in any case.
#pragma once
#include <string>
#include <vector>

#include "misc/options.h"

// Sets the run flags and paths of opts from the arguments (not argument 0);
// shows the help screen and ends the run with exit code 0 for -H or
// --help, and ends it with 0 for --version (the banner has shown the
// version).
void ProcessCommandLine(const std::vector<std::string>& args, RunOptions& opts);

// Writes the help screen to the console.
void ShowHelp();
