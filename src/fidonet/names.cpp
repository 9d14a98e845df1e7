// Names and date stamps.
#include "fidonet/names.h"

#include "kit/strings.h"
#include "platform/hash.h"

namespace {

// Builds short file names from addresses and clock readings, and date texts for messages. Address
// numbers become three-digit groups through base36, which QName joins and TempPacketName reuses
// while it looks for a name that is not taken. The overloads without a time read the clock and
// hand it to the ones that do the work.
const char Base36Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::string base36(int n) {
  const char* digits = Base36Digits;
  if (n < 0) n = 0;
  // 46655 is ZZZ, the largest three-digit value, so anything above it gives ZZZ too. 250 gives
  // 06Y, from the digits 0, 6 and 34.
  if (n > 46655) n = 46655;
  return std::string{digits[n / 1296], digits[(n % 1296) / 36], digits[n % 36]};
}

std::string QName(char kind, uint16_t QZone, uint16_t QNet, uint16_t QNode, uint16_t QPoint) {
  if (QPoint != 0) return std::string(1, kind) + "-POINT." + base36(QPoint);
  return std::string(1, kind) + "-" + base36(QZone) + base36(QNet) + "." + base36(QNode);
}

std::string PacketName(const ClockTime& t) {
  return PadRight(Int_to_Str(t.Day), 2, '0') + PadRight(Int_to_Str(t.Hour), 2, '0') +
         PadRight(Int_to_Str(t.Minute), 2, '0') + First(1, Int_to_Str(t.Second)) +
         First(1, Int_to_Str(t.Hundredths)) + ".PKT";
}

std::string PacketName() { return PacketName(ClockNow()); }

std::string MsgDateStamp(const ClockTime& t) {
  static const char* const Status[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1..12 is written as Jan, which keeps the index inside the table.
  const int mo = (t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0;
  // Two digits of a field, as the last two of its zero-padded text.
  auto two = [](char* at, int v) {
    if (v < 0 || v > 99) {
      const std::string s = PadRight(Int_to_Str(v), 2, '0');
      at[0] = s[0], at[1] = s[1];
      return;
    }
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  char text[] = "DD Mon YY  HH:MM:SS";
  two(text, t.Day);
  text[3] = Status[mo][0], text[4] = Status[mo][1], text[5] = Status[mo][2];
  two(text + 7, t.Year % 100);
  two(text + 11, t.Hour);
  two(text + 14, t.Minute);
  two(text + 17, t.Second);
  return std::string(text, 19);
}

std::string MsgDateStamp() { return MsgDateStamp(ClockNow()); }

std::string TempPacketName(uint16_t zone, uint16_t net, uint16_t node, uint16_t point,
                           const std::function<bool(const std::string&)>& taken) {
  // Drops the kind and its dash: 2:250/10 gives 00206Y.00A. A point gives only POINT. and its
  // number, so equal point numbers under different nodes clash and need the next form.
  std::string name = QName('T', zone, net, node, point).substr(2, 13);
  if (!taken(name)) return name;
  name.assign(1, 'P');
  name += base36(net);
  name += base36(node);
  name += '.';
  name += base36(point);
  for (uint32_t k = 1; taken(name); ++k) {
    // Still taken (the same net, node and point in another zone, or the
    // same address twice): eight base-36 digits of a hash of the address.
    uint32_t h = FnvOffset;
    for (uint32_t v : {uint32_t(zone), uint32_t(net), uint32_t(node), uint32_t(point), k})
      h = FnvWord(h, v);
    name.clear();
    // The lowest digit comes out first, so each one goes in front. Eight digits hold all 32 bits
    // of h, and k alters the hash input on each retry.
    for (int i = 0; i < 8; ++i, h /= 36) name.insert(name.begin(), Base36Digits[h % 36]);
    name += '.';
    name += base36(point);
  }
  return name;
}
