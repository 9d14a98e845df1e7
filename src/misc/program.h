// Program constants: the name, the one version source and the fixed file
// names and limits.
#pragma once
#include <cstdint>
#include <string>

inline const std::string PrgName = "NMGATE";
// The version: the packet header's product revision takes the two numbers,
// the banner, --version and the Via line the text with its beta sign.
constexpr uint8_t MajorVer = 0;
constexpr uint8_t MinorVer = 82;
inline const std::string Version =
    std::to_string(MajorVer) + "." + std::to_string(MinorVer) + "\xE1";  // beta sign, CP437
inline const std::string CompileDate = "July 25, 1996";
inline const std::string DefConfigFName = "NMGATE.CFG";
inline const std::string ErrorLogFN = "NMGATE.ERR";
constexpr int MAXFEEDS = 50;
