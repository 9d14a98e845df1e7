// The words for what the feed choice decided: which feed and rule took a
// message, or why it stays in the folder.  The debug lines of a run, the
// dry run and the route query all say it the same way.
#pragma once
#include <string>

#include "config/feeds.h"
#include "config/notes.h"
#include "netmail/routing.h"

// "feed #1 2:250/99.0": feed n and its address.
std::string FeedLabel(int n, const FeedTable& feeds);

// "feed #1 2:250/99.0, addressed to it" or "feed #1 2:250/99.0 by ROUTE-FOR
// 2:*/*.*"; "" when no feed takes it.  With notes, a rule is followed by
// its line: "(line 17)".
std::string TakenBy(const RouteDecision& d, const FeedTable& feeds,
                    const ConfigNotes* notes = nullptr);

// Why a message stays, "" when it goes: "already sent", "no feed takes the
// address", "withheld by EXCEPT 2:250/*.* of feed #1", "LOK", "CRASH and feed
// #1 has no SEND_CRASH", and so on.
std::string StayReason(const RouteDecision& d, const FeedTable& feeds,
                       const ConfigNotes* notes = nullptr);
