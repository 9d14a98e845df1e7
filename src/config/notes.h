// What the configuration reader notices on the way that a run does not act
// on but a check of the file reports: the lines things came from, first
// words that are no keyword, passwords longer than a packet holds, and
// what made the file unreadable.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "misc/program.h"

// A line of the file and what was noticed on it.
struct LineNote {
  int Line = 0;
  std::string Text;
};

// The lines one feed block's settings came from.
struct FeedLines {
  int Begin = 0, End = 0, FtpFeed = 0, FtpOut = 0, FtpIn = 0, Password = 0;
  size_t PasswordWritten = 0;  // the password's length as written, before the cut
  std::vector<int> RuleLines;  // the line of each rule, as the feed's Rules
};

// The reader's notes on one configuration file.
struct ConfigNotes {
  int NetDirLine = 0, FtpInLine = 0;  // the global NETDIR and FTPIN lines
  std::array<FeedLines, MAXFEEDS + 1> Feeds;
  std::vector<LineNote> Unknown;        // a first word that is no keyword
  std::vector<LineNote> OutsideBlock;   // a feed keyword outside BEGIN/END
  std::vector<LineNote> DroppedPatterns;  // a route pattern that was ignored
  int OpenBlock = 0;                    // a BEGIN at the end with no END after it
  std::vector<std::string> Missing;     // required keywords not found
};
