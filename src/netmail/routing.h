// Which feed takes a message: a pure function of the completed header, its
// kludges and the feed table, so a run, a dry run and a route query always
// agree.
#pragma once

#include "config/feeds.h"
#include "fidonet/records.h"
#include "netmail/kludges.h"

// Why a message does not go out; None when it does.
enum class Veto {
  None,
  NoFeed,      // no feed is addressed and no route-for rule takes it
  Except,      // a route-for rule took it, an except rule after it withheld it
  Sent,        // marked sent already
  FileRouted,  // a file attach goes only to the feed it is addressed to
  Locked,      // ^aFLAGS LOK
  Direct,      // ^aFLAGS DIR and the feed has IGNORE_DIR
  Immediate,   // ^aFLAGS IMM and the feed has no SEND_IMM
  Crash,       // crash and the feed has no SEND_CRASH
};

// The routing of one message.
struct RouteDecision {
  Veto Why = Veto::NoFeed;
  int Feed = 0;         // the feed that takes it, or would but for the veto
  bool Routed = false;  // taken by a route-for rule, not addressed directly
  int Rule = -1;        // that rule's index in the feed's Rules
  int ExceptFeed = 0;   // the first feed whose except rule withheld it
  int ExceptRule = -1;  // and that except rule's index
  bool Exported() const { return Why == Veto::None; }
};

// The first feed in table order that the message is addressed to or that
// one of its route-for rules takes (no except rule after it matching), then
// the vetoes of that feed.  A message taken by a feed is offered to no
// other feed, even when it is vetoed.
RouteDecision ChooseFeed(const NetMsg& m, const Kludges& k, const FeedTable& feeds);
