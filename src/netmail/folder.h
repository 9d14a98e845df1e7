// The netmail folder's stored messages: found once, in any letter case,
// walked in number order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One stored message found in the folder.
struct MsgEntry {
  int32_t Number;
  std::string Name;  // the file name as found on disk
};

// The messages that the scan reads, in ascending number order (names with
// leading zeros are counted but not read, so they are not here).
extern std::vector<MsgEntry> MsgList;

// The message number of a directory entry name "N.MSG" (any case), or -1
// when the name is no message name.  Sets leadingZero for "0012.MSG".
int64_t MessageNumber(const std::string& name, bool& leadingZero);

// Sets LowMsg, HighMsg and ActiveMsgs from the folder NetPath and fills
// MsgList.  An unreadable folder holds no messages.
void FindHighMsg();

// The folder joined to a file name.
std::string InNetFolder(const std::string& name);
