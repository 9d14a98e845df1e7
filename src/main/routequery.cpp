// Route queries.
#include "main/routequery.h"

#include "kit/strings.h"
#include "misc/address.h"
#include "misc/fidoaddr.h"
#include "netmail/reasons.h"
#include "netmail/routing.h"
#include "platform/console.h"

// Answers each address with one console line, using a blank message that carries just the
// destination. Each text goes through ParseFidoAddr, then ChooseFeed decides on the feed table,
// and TakenBy or StayReason puts the decision into words. Nothing is written to the log here.
int RouteQuery(const Config& cfg, const ConfigNotes& notes,
               const std::vector<std::string>& addresses) {
  int code = 0;
  if (addresses.empty()) {
    ConsoleLine("? --route needs one or more addresses, zone:net/node.point or net/node.point.");
    return 1;
  }
  for (const std::string& a : addresses) {
    FidoAddr dest;
    if (!ParseFidoAddr(a, cfg.Zone, dest)) {
      ConsoleLine("? Not an address: " + a + " (zone:net/node.point, or net/node.point in zone " +
                  Int_to_Str(cfg.Zone) + ")");
      code = 1;
      // A bad address does not stop the others from being answered; the exit code stays 1 even
      // when later ones are good.
      continue;
    }
    // A plain message: no attributes, no flags.
    NetMsg m{};
    m.Dest_Zone = dest.Zone;
    m.Dest_Net = dest.Net;
    m.Dest_Node = dest.Node;
    m.Dest_Point = dest.Point;
    const RouteDecision d = ChooseFeed(m, Kludges{}, cfg.Feeds);
    // The answer shows the completed address: "280/464" asked in zone 2 comes back as
    // "2:280/464.0".
    const std::string addr = AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
    if (d.Exported())
      ConsoleLine(addr + " -> " + TakenBy(d, cfg.Feeds, &notes));
    else
      ConsoleLine(addr + " -> no feed: " + StayReason(d, cfg.Feeds, &notes));
  }
  return code;
}
