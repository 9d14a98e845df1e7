// The feed table: the FTP feeds with their addresses, options, directories,
// temporary packet name and routing rules, as the configuration gives them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "misc/program.h"

// One routing rule: Action 'I' routes matching destinations to the feed,
// 'E' withholds them from the route-for rules before it.  -1 in a pattern
// field matches any value.
struct RouteRec {
  char Action;
  int32_t ForZone, ForNet, ForNode, ForPoint;
};

// One feed's configuration.
struct FeedRec {
  bool Defined = false;
  bool Ignore_DIR = false;
  bool Send_Crash = false;
  bool Send_IMM = false;
  bool NoKFS = false;
  bool NoTFS = false;
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;  // this system's AKA
  uint16_t FTPZone = 0, FTPNet = 0, FTPNode = 0, FTPPoint = 0;  // the feed
  std::string FTPOutPath;
  std::string FTPInPath;
  std::string TmpPktFN;
  std::string PktPassword;
  std::vector<RouteRec> Rules;  // in the order of the configuration file
};

// Entries 1..MAXFEEDS; entry 0 is unused.  The first entry that is not
// Defined ends the table.
using FeedTable = std::array<FeedRec, MAXFEEDS + 1>;
