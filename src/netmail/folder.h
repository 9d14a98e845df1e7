// The netmail folder's stored messages: found once, in any letter case,
// walked in number order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One stored message found in the folder: its number and the letter case
// of its ".MSG" as found on disk, kept small so that a large folder costs
// little memory.
struct MsgEntry {
  int32_t Number;
  uint8_t Case;  // bit n set: letter n of "MSG" is lower case
  // The file name as found on disk, "12.msg" for instance.
  std::string Name() const;
};

// What the folder holds: the count and number range of its messages, and
// the messages that the scan reads.
struct FolderListing {
  int32_t LowMsg = 0, HighMsg = 0, ActiveMsgs = 0;
  // In ascending number order; names with leading zeros are counted but not
  // read, so they are not here.
  std::vector<MsgEntry> Messages;
  int Error = 0;  // the errno when the folder could not be read, else 0
};

// The message number of a directory entry name "N.MSG" (any case), or -1
// when the name is no message name.  Sets leadingZero for "0012.MSG".
int64_t MessageNumber(const std::string& name, bool& leadingZero);

// The directory that a netmail path names ("" is the root).
std::string FolderPath(const std::string& netPath);

// Lists the netmail folder netPath.  An unreadable folder holds no messages
// and sets Error.
FolderListing FindHighMsg(const std::string& netPath);
