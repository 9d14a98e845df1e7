// Fuzz target: the configuration reader with the rule builder.  Every
// outcome is either a complete configuration or an orderly stop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/readconfig.h"
#include "config/settings.h"
#include "platform/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config cfg;
  try {
    cfg = ReadConfigText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.cfg");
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
    for (int j = 1; j < n; ++j)
      if (f.Defined && cfg.Feeds[j].Defined && !f.TmpPktFN.empty() &&
          f.TmpPktFN == cfg.Feeds[j].TmpPktFN)
        __builtin_trap();
  }
  return 0;
}
