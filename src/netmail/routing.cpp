// Feed choice and vetoes.
#include "netmail/routing.h"

#include "config/routes.h"

namespace {

// The route-for rule of the feed that takes destination m, or -1; sets
// exceptAt when such a rule is withheld by a later except rule.
int RouteRule(const FeedRec& f, const NetMsg& m, int& exceptAt) {
  const auto& rules = f.Rules;
  auto matches = [&m](const RouteRec& r) {
    return RuleMatches(r, m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
  };
  size_t i = 0;
  while (i < rules.size() && !(rules[i].Action == 'I' && matches(rules[i]))) ++i;
  if (i == rules.size()) return -1;
  for (size_t j = i + 1; j < rules.size(); ++j)
    if (rules[j].Action == 'E' && matches(rules[j])) {
      exceptAt = static_cast<int>(j);
      return -1;
    }
  return static_cast<int>(i);
}

bool AddressedTo(const FeedRec& f, const NetMsg& m) {
  return f.FTPZone == m.Dest_Zone && f.FTPNet == m.Dest_Net && f.FTPNode == m.Dest_Node &&
         f.FTPPoint == m.Dest_Point;
}

// The veto of the feed that takes the message, None when it goes.
Veto FeedVeto(const FeedRec& f, const NetMsg& m, const Kludges& k, bool routed) {
  if (m.Attrib & _Sent) return Veto::Sent;
  if ((m.Attrib & _File) && routed) return Veto::FileRouted;
  if (k.Locked) return Veto::Locked;
  if (k.Direct && f.Ignore_DIR) return Veto::Direct;
  if (k.Immediate && !f.Send_IMM) return Veto::Immediate;
  if ((m.Attrib & _Crash) && !f.Send_Crash) return Veto::Crash;
  return Veto::None;
}

}  // namespace

RouteDecision ChooseFeed(const NetMsg& m, const Kludges& k, const FeedTable& feeds) {
  RouteDecision d;
  for (int n = 1; n <= MAXFEEDS && feeds[n].Defined; ++n) {
    const FeedRec& f = feeds[n];
    if (AddressedTo(f, m)) {
      d.Feed = n;
      break;
    }
    int exceptAt = -1;
    d.Rule = RouteRule(f, m, exceptAt);
    if (d.Rule >= 0) {
      d.Feed = n;
      d.Routed = true;
      break;
    }
    if (exceptAt >= 0 && d.ExceptFeed == 0) {
      d.ExceptFeed = n;
      d.ExceptRule = exceptAt;
    }
  }
  if (d.Feed == 0) {
    d.Why = d.ExceptFeed ? Veto::Except : Veto::NoFeed;
    return d;
  }
  d.Why = FeedVeto(feeds[d.Feed], m, k, d.Routed);
  return d;
}
