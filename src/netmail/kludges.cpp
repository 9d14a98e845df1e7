// Kludge parsing and address completion.
#include "netmail/kludges.h"

#include <string>

#include "kit/strings.h"
#include "misc/address.h"

namespace {

// The window text from the first `name` up to the next CR (or the end).
bool KludgeText(std::string_view window, std::string_view name, std::string& out) {
  size_t at = window.find(name);
  if (at == std::string_view::npos) return false;
  size_t cr = window.find('\r', at);
  out = std::string(window.substr(at, cr == std::string_view::npos ? std::string_view::npos
                                                                    : cr - at));
  return true;
}

// A kludge number; blanks after it (the last word of a line) do not count.
uint16_t KludgeValue(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  int64_t v;
  if (text.empty() || !ReadNumber(text, v) || v < 0 || v > 65535) return 0;
  return static_cast<uint16_t>(v);
}

}  // namespace

Kludges ParseKludges(std::string_view window, uint16_t mainZone) {
  Kludges k;
  size_t at = window.find("\x01" "FLAGS");
  if (at != std::string_view::npos) {
    std::string_view flags = window.substr(at, 40);
    size_t cr = flags.find('\r');
    if (cr != std::string_view::npos) flags = flags.substr(0, cr);
    auto has = [&](std::string_view f) { return flags.find(f) != std::string_view::npos; };
    k.Immediate = has(" IMM");
    k.TruncFileSent = has(" TFS");
    k.DelFileSent = has(" KFS");
    k.Direct = has(" DIR");
    k.Locked = has(" LOK");
  }
  std::string text;
  k.DestZone = k.OrigZone = mainZone;
  if (KludgeText(window, "INTL", text)) {
    k.DestZone = KludgeValue(GetZone(ExtractWords(2, 1, text)));
    k.OrigZone = KludgeValue(GetZone(ExtractWords(3, 1, text)));
  }
  if (KludgeText(window, "TOPT", text)) k.DestPoint = KludgeValue(ExtractWords(2, 1, text));
  if (KludgeText(window, "FMPT", text)) k.OrigPoint = KludgeValue(ExtractWords(2, 1, text));
  return k;
}

void CompleteAddresses(NetMsg& m, const Kludges& k) {
  if (m.Dest_Zone == 0 || m.Dest_Zone > 1000) m.Dest_Zone = k.DestZone;
  if (m.Orig_Zone == 0 || m.Orig_Zone > 1000) m.Orig_Zone = k.OrigZone;
  m.Dest_Point = k.DestPoint;
  m.Orig_Point = k.OrigPoint;
}
