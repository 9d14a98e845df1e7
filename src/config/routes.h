// Routing rules from ROUTE-FOR and EXCEPT lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/feeds.h"

// The full pattern zone:net/node.point for one pattern word, completed from
// the primary zone and net and from the previous rule; nullopt when the word
// cannot be completed (a partial form with no previous rule, or a form that
// stays incomplete).
std::optional<std::string> ExpandPattern(std::string_view word, uint16_t zone, uint16_t net,
                                         const RouteRec* previous);

// Appends the rules of one ROUTE-FOR or EXCEPT line to a feed's rules.  A
// pattern that cannot be completed, or holds a number outside -1..32767, is
// dropped with one console warning that names it; the dropped patterns are
// returned.
std::vector<std::string> AddRouteLine(std::vector<RouteRec>& rules, std::string_view line,
                                      uint16_t zone, uint16_t net);


// True when the rule's pattern matches the destination.
bool RuleMatches(const RouteRec& r, uint16_t zone, uint16_t net, uint16_t node, uint16_t point);

// A rule as the sysop reads it: "ROUTE-FOR 2:250/*.*" or "EXCEPT 2:250/10.0",
// "*" for a field that matches any value.
std::string RuleText(const RouteRec& r);

// True when every destination that rule b matches, rule a matches too.
bool RuleCovers(const RouteRec& a, const RouteRec& b);

// True when some destination matches both rules.
bool RulesOverlap(const RouteRec& a, const RouteRec& b);
