// Facts about the running process.
#pragma once
#include <string>

// The full path of the program's own executable: /proc/self/exe resolved,
// or argument 0 when that cannot be read.
std::string OwnExecutablePath(const char* argv0);

// This process's id.
int OwnProcessId();

// True when a process of that id exists (one of another user included).
bool ProcessExists(int pid);
