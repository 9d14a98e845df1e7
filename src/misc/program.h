// Program constants and the run state that every layer reads: the run
// flags of the command line, the default paths and the message counters.
#pragma once
#include <cstdint>
#include <string>

inline const std::string PrgName = "NMGATE";
inline const std::string Version = "0.82\xE1";  // the beta sign, code page 437
inline const std::string CompileDate = "July 25, 1996";
inline const std::string DefConfigFName = "NMGATE.CFG";
inline const std::string ErrorLogFN = "NMGATE.ERR";
constexpr int MAXFEEDS = 50;
constexpr uint8_t MajorVer = 0;
constexpr uint8_t MinorVer = 82;

extern bool Debug;         // -D: diagnostic lines on the console
extern bool LogDebug;      // -V: diagnostic lines in the log
extern bool TestMode;      // -T: nothing is deleted, killed or truncated
extern bool DidSomething;  // a message was marked sent or killed this run
extern std::string DefaultPath;  // "" or a directory ending in "/"
extern std::string ConfigFName;
extern int32_t LowMsg, HighMsg, ActiveMsgs;
