// Run state storage.
#include "misc/program.h"

// Defines process-wide flags, paths and counters, starting false, empty or zero.
bool Debug = false;
bool LogDebug = false;
bool TestMode = false;
bool DidSomething = false;
std::string DefaultPath;
std::string ConfigFName;
int32_t LowMsg = 0, HighMsg = 0, ActiveMsgs = 0;
