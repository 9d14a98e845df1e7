// Fuzz target: the configuration reader with the rule builder.  Every
// outcome is either a complete configuration or an orderly stop, and the
// reader's notes hold a line for every rule.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/notes.h"
#include "config/readconfig.h"
#include "config/settings.h"
#include "platform/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config cfg;
  ConfigNotes notes;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    cfg = ReadConfigText(text, "fuzz.cfg", &notes);
  } catch (const RunStop& stop) {
    if (stop.Code != 245 && stop.Code != 254) __builtin_trap();
    return 0;
  }
  for (int n = 1; n <= MAXFEEDS; ++n) {
    const FeedRec& f = cfg.Feeds[n];
    if (f.FTPOutPath.size() > 242 || f.FTPInPath.size() > 242 || f.PktPassword.size() > 8 ||
        f.TmpPktFN.size() > 13)
      __builtin_trap();
    for (const RouteRec& r : f.Rules)
      if ((r.Action != 'I' && r.Action != 'E') || r.ForZone < -1 || r.ForZone > 32767 ||
          r.ForNet < -1 || r.ForNet > 32767 || r.ForNode < -1 || r.ForNode > 32767 ||
          r.ForPoint < -1 || r.ForPoint > 32767)
        __builtin_trap();
    // The notes a check reads: a line for every rule, within the file.
    const FeedLines& l = notes.Feeds[n];
    if (f.Defined && l.RuleLines.size() != f.Rules.size()) __builtin_trap();
    for (int line : l.RuleLines)
      if (line < 1 || static_cast<size_t>(line) > size + 1) __builtin_trap();
    for (int j = 1; j < n; ++j)
      if (f.Defined && cfg.Feeds[j].Defined && !f.TmpPktFN.empty() &&
          f.TmpPktFN == cfg.Feeds[j].TmpPktFN)
        __builtin_trap();
  }
  return 0;
}
