// Names and date stamps.
#include "fidonet/names.h"

#include "kit/strings.h"

std::string base36(int n) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (n < 0) n = 0;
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
  int mo = (t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0;
  return PadRight(Int_to_Str(t.Day), 2, '0') + " " + Status[mo] + " " +
         PadRight(Int_to_Str(t.Year % 100), 2, '0') + "  " + PadRight(Int_to_Str(t.Hour), 2, '0') +
         ":" + PadRight(Int_to_Str(t.Minute), 2, '0') + ":" + PadRight(Int_to_Str(t.Second), 2, '0');
}

std::string MsgDateStamp() {
  // The same text for the whole of a second.
  static ClockTime last{};
  static std::string text;
  ClockTime now = ClockNow();
  if (text.empty() || now.Second != last.Second || now.Minute != last.Minute ||
      now.Hour != last.Hour || now.Day != last.Day || now.Month != last.Month ||
      now.Year != last.Year) {
    text = MsgDateStamp(now);
    last = now;
  }
  return text;
}
