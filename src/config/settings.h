// The global settings of the configuration file.
#pragma once
#include <cstdint>
#include <string>

extern std::string SysopName;
extern uint16_t Zone, Net, Node, Point;  // the primary address
extern std::string LogFName;
extern std::string NetPath;    // netmail folder, without trailing separator
extern std::string FTPInPath;  // global FTP inbound directory
