// The program driver: one gateway run from the banner to the exit code.
#pragma once
#include <string>
#include <vector>

// Runs the gateway; returns only by exception (RunStop or FatalError).
[[noreturn]] void RunGateway(const std::string& ownPath, const std::vector<std::string>& args);

// The directory of the program's own file as DefaultPath: "" or ending "/".
std::string ProgramDirectory(const std::string& ownPath);
