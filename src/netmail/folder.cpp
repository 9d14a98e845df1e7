// Netmail folder listing.
#include "netmail/folder.h"

#include <algorithm>
#include <cerrno>

#include "kit/strings.h"
#include "misc/text.h"
#include "platform/disk.h"

std::string MsgEntry::Name() const {
  std::string name = std::to_string(Number) + ".MSG";
  // Bit i belongs to the character at size - 3 + i, however long the number is: 12 with Case 5
  // (bits 0 and 2) gives "12.mSg".
  for (int i = 0; i < 3; ++i)
    if (Case & (1 << i)) name[name.size() - 3 + i] += 'a' - 'A';
  return name;
}

int64_t MessageNumber(const std::string& name, bool& leadingZero) {
  leadingZero = false;
  if (name.size() < 5) return -1;
  std::string ext = Upper(name.substr(name.size() - 4));
  if (ext != ".MSG") return -1;
  std::string stem = name.substr(0, name.size() - 4);
  if (!CheckNum(stem)) return -1;
  size_t first = stem.find_first_not_of('0');
  std::string digits = first == std::string::npos ? "0" : stem.substr(first);
  // Zeros are gone by now, so more than ten digits must exceed 2147483647; refusing them here also
  // keeps std::stoll from throwing on overflow. Ten digits such as 3000000000 still fit int64_t
  // and fall to the range test below.
  if (digits.size() > 10) return -1;
  int64_t n = std::stoll(digits);
  if (n > 2147483647) return -1;
  leadingZero = stem.size() > 1 && stem[0] == '0';
  return n;
}

std::string FolderPath(const std::string& netPath) { return netPath.empty() ? "/" : netPath; }

FolderListing FindHighMsg(const std::string& netPath) {
  FolderListing f;
  // Starts at the top so that the first message found lowers it; a folder without messages gets 0
  // after the walk.
  f.LowMsg = INT32_MAX;
  const bool read = TheDisk().Walk(FolderPath(netPath), [&f](const DirItem& item) {
    if (item.IsDir) return;
    bool leadingZero;
    int64_t n = MessageNumber(item.Name, leadingZero);
    if (n < 0) return;
    int32_t num = static_cast<int32_t>(n);
    if (num > f.HighMsg) f.HighMsg = num;
    if (num < f.LowMsg) f.LowMsg = num;
    ++f.ActiveMsgs;
    // A device or pipe under a message name is counted but never read.
    if (leadingZero || !item.IsRegular) return;
    uint8_t lower = 0;
    for (int i = 0; i < 3; ++i)
      if (item.Name[item.Name.size() - 3 + i] >= 'a') lower |= static_cast<uint8_t>(1 << i);
    f.Messages.push_back(MsgEntry{num, lower});
  });
  if (!read) f.Error = errno ? errno : EIO;
  if (f.ActiveMsgs == 0) f.LowMsg = 0;
  // Case settles ties, since "12.MSG" (0) and "12.msg" (7) can both exist where file names are
  // case-sensitive; the order then doesn't depend on the directory's.
  std::sort(f.Messages.begin(), f.Messages.end(), [](const MsgEntry& a, const MsgEntry& b) {
    return a.Number != b.Number ? a.Number < b.Number : a.Case < b.Case;
  });
  return f;
}
