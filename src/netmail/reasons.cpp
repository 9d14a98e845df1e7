// Feed choice in words.
#include "netmail/reasons.h"

#include "config/routes.h"
#include "kit/strings.h"
#include "misc/address.h"

namespace {

// Rule r of feed n, with its line when the notes have it.
std::string Rule(int n, int r, const FeedTable& feeds, const ConfigNotes* notes) {
  std::string text = RuleText(feeds[n].Rules[r]);
  // RuleLines is indexed like the feed's Rules; a rule past its end is worded without a line
  // number.
  if (notes && static_cast<size_t>(r) < notes->Feeds[n].RuleLines.size())
    text += " (line " + Int_to_Str(notes->Feeds[n].RuleLines[r]) + ")";
  return text;
}

}  // namespace

std::string FeedLabel(int n, const FeedTable& feeds) {
  const FeedRec& f = feeds[n];
  return "feed #" + Int_to_Str(n) + " " + AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
}

std::string TakenBy(const RouteDecision& d, const FeedTable& feeds, const ConfigNotes* notes) {
  if (d.Feed == 0) return "";
  // Must return before Rule is called: a feed chosen by its own address leaves d.Rule at -1, which
  // is no index into Rules.
  if (!d.Routed) return FeedLabel(d.Feed, feeds) + ", addressed to it";
  return FeedLabel(d.Feed, feeds) + " by " + Rule(d.Feed, d.Rule, feeds, notes);
}

std::string StayReason(const RouteDecision& d, const FeedTable& feeds, const ConfigNotes* notes) {
  // The vetoes that put this label in their text come from FeedVeto, which ChooseFeed asks only
  // after a feed was found, so it isn't empty there.
  const std::string feed = d.Feed ? FeedLabel(d.Feed, feeds) : "";
  switch (d.Why) {
    case Veto::None:
      return "";
    case Veto::NoFeed:
      return "no feed takes the address";
    case Veto::Except:
      // ChooseFeed keeps the first feed that withheld the message and goes on looking: if feeds 1
      // and 3 both withhold it and no feed takes it, feed 1 is named here.
      return "withheld by " + Rule(d.ExceptFeed, d.ExceptRule, feeds, notes) + " of " +
             FeedLabel(d.ExceptFeed, feeds) + ", and no later feed takes it";
    case Veto::Sent:
      return "already sent";
    case Veto::FileRouted:
      return "a file attach that would need routing (" + TakenBy(d, feeds, notes) + ")";
    case Veto::Locked:
      return "LOK: locked";
    case Veto::Direct:
      return "DIR, and " + feed + " has IGNORE_DIR";
    case Veto::Immediate:
      return "IMM, and " + feed + " has no SEND_IMM";
    case Veto::Crash:
      return "CRASH, and " + feed + " has no SEND_CRASH";
  }
  return "";
}
