// The program driver: one gateway run from the banner to the exit code.
#pragma once
#include <string>
#include <vector>

#include "misc/options.h"

// Runs the gateway and gives its exit code; orderly stops inside it
// (RunStop) and fatal errors (FatalError) leave by exception.  opts is set
// from the command line first, so the caller's handler finds the error
// report's directory in it.
int RunGateway(RunOptions& opts, const std::vector<std::string>& args);

// The directory of the program's own file as DefaultPath: "" or ending "/".
std::string ProgramDirectory(const std::string& ownPath);
