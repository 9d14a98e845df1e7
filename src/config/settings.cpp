// Global settings storage.
#include "config/settings.h"

// Defines global settings that start out empty or zero.
std::string SysopName;
uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;
std::string LogFName;
std::string NetPath;
std::string FTPInPath;
