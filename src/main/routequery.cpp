// Route queries.
#include "main/routequery.h"

#include "kit/strings.h"
#include "misc/address.h"
#include "netmail/reasons.h"
#include "netmail/routing.h"
#include "platform/console.h"

namespace {

// One address part: decimal digits only, 0..65535.
bool Part(const std::string& text, uint16_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int64_t v = 0;
  if (!ReadNumber(text, v) || v > 65535) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

bool ParseQueryAddress(const std::string& text, uint16_t zone, uint16_t& outZone,
                       uint16_t& net, uint16_t& node, uint16_t& point) {
  std::string rest = text;
  outZone = zone;
  point = 0;
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    if (!Part(rest.substr(0, colon), outZone)) return false;
    rest = rest.substr(colon + 1);
  }
  const size_t slash = rest.find('/');
  if (slash == std::string::npos || !Part(rest.substr(0, slash), net)) return false;
  rest = rest.substr(slash + 1);
  const size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    if (!Part(rest.substr(dot + 1), point)) return false;
    rest = rest.substr(0, dot);
  }
  return Part(rest, node);
}

int RouteQuery(const Config& cfg, const ConfigNotes& notes,
               const std::vector<std::string>& addresses) {
  int code = 0;
  if (addresses.empty()) {
    ConsoleLine("? --route needs one or more addresses, zone:net/node.point or net/node.point.");
    return 1;
  }
  for (const std::string& a : addresses) {
    NetMsg m{};
    if (!ParseQueryAddress(a, cfg.Zone, m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point)) {
      ConsoleLine("? Not an address: " + a + " (zone:net/node.point, or net/node.point in zone " +
                  Int_to_Str(cfg.Zone) + ")");
      code = 1;
      continue;
    }
    // A plain message: no attributes, no flags.
    const RouteDecision d = ChooseFeed(m, Kludges{}, cfg.Feeds);
    const std::string addr = AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
    if (d.Exported())
      ConsoleLine(addr + " -> " + TakenBy(d, cfg.Feeds, &notes));
    else
      ConsoleLine(addr + " -> no feed: " + StayReason(d, cfg.Feeds, &notes));
  }
  return code;
}
