// The command line: -C, -D, -H, -P, -T, -V after "-" or "/", in any case,
// and the long options --help, --version, --check, --route, --dry-run.
#pragma once
#include <string>
#include <vector>

#include "misc/options.h"

// Sets the run flags, paths and mode of opts from the arguments (not
// argument 0).  "/" begins an option only when the argument holds no other
// "/", so a POSIX path is never read as one; -C or -P with nothing attached
// takes the next argument when it does not begin with "-".  With --route
// the other arguments are the addresses asked about; otherwise each is
// named in a "?" console line and the run goes on.  -H shows the help screen and --help
// the usage text, each ending the run with exit code 0; --version ends it
// with 0 (the banner has shown the version).
void ProcessCommandLine(const std::vector<std::string>& args, RunOptions& opts);

// Writes the help screen of -H to the console.
void ShowHelp();

// Writes the usage text of --help to the console.
void ShowUsage();
