// The settings of the configuration file: the global keywords and the feed
// table, as one record that a run reads once and passes on.
#pragma once
#include <cstdint>
#include <string>

#include "config/feeds.h"

// One configuration.
struct Config {
  std::string SysopName;
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;  // the primary address
  std::string LogFName;
  std::string NetPath;    // netmail folder, without trailing separator
  std::string FTPInPath;  // global FTP inbound directory
  FeedTable Feeds;
};
