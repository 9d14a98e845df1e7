// Kludge parsing and address completion.
#include "netmail/kludges.h"

#include <string>

#include "kit/strings.h"
#include "misc/address.h"

namespace {

// The kludge line called `name` that begins at `at`, a line start.
bool LineAt(std::string_view window, size_t at, std::string_view name, std::string_view& line) {
  std::string_view rest = window.substr(at);
  if (!rest.empty() && rest.front() == '\x01') rest.remove_prefix(1);
  // The length test must come first: it guarantees a character after the name, which the last test
  // reads. That blank keeps INTL from matching a line that begins "INTLX".
  if (rest.size() <= name.size() || rest.compare(0, name.size(), name) != 0 ||
      rest[name.size()] != ' ')
    return false;
  line = rest.substr(0, rest.find('\r'));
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

bool KludgeLine(std::string_view window, std::string_view name, std::string_view& line) {
  size_t at = 0;
  while (at < window.size()) {
    if (LineAt(window, at, name, line)) return true;
    // An empty line has its CR at `at` itself; stepping past the CR found makes each round
    // advance, so the loop ends.
    at = window.find('\r', at);
    if (at == std::string_view::npos) return false;
    ++at;
    while (at < window.size() && window[at] == '\n') ++at;
  }
  return false;
}

Kludges ParseKludges(std::string_view window, uint16_t mainZone) {
  Kludges k;
  size_t at = window.find("\x01" "FLAGS");
  if (at != std::string_view::npos) {
    // Counted from the ^A, so "^AFLAGS" uses 6 of the 40 characters and flags beyond the remaining
    // 34 go unseen. The cut at the CR keeps words of the next line from counting as flags.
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
  std::string_view line;
  // Set before INTL is looked for, so mainZone stands only when that line is absent; an INTL zone
  // that KludgeValue refuses replaces it with 0.
  k.DestZone = k.OrigZone = mainZone;
  if (KludgeLine(window, "INTL", line)) {
    k.DestZone = KludgeValue(GetZone(ExtractWords(2, 1, line)));
    k.OrigZone = KludgeValue(GetZone(ExtractWords(3, 1, line)));
  }
  if (KludgeLine(window, "TOPT", line)) k.DestPoint = KludgeValue(ExtractWords(2, 1, line));
  if (KludgeLine(window, "FMPT", line)) k.OrigPoint = KludgeValue(ExtractWords(2, 1, line));
  return k;
}

void CompleteAddresses(NetMsg& m, const Kludges& k) {
  // Zone 1000 is kept, 1001 is replaced. The points below have no such test: without a TOPT or
  // FMPT line they become 0, whatever the header held.
  if (m.Dest_Zone == 0 || m.Dest_Zone > 1000) m.Dest_Zone = k.DestZone;
  if (m.Orig_Zone == 0 || m.Orig_Zone > 1000) m.Orig_Zone = k.OrigZone;
  m.Dest_Point = k.DestPoint;
  m.Orig_Point = k.OrigPoint;
}
