// Route patterns completed into rules, and rules matched against
// destinations.
#include "config/routes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The five values of a RouteRec in a form the tests can compare and print. Action is 'I' for a
// ROUTE-FOR rule and 'E' for an EXCEPT rule; -1 in a number field stands for any value.
struct Rule {
  char Action;
  int Zone, Net, Node, Point;
  // Compares all five members, which also lets EXPECT_EQ compare whole vectors of rules in order.
  bool operator==(const Rule&) const = default;
};

// GoogleTest uses this to print a rule in a failure, for example "I 2:250/-1.-1".
std::ostream& operator<<(std::ostream& os, const Rule& r) {
  return os << r.Action << " " << r.Zone << ":" << r.Net << "/" << r.Node << "." << r.Point;
}

// The rules of a feed block's route lines, primary address 2:250/123.
std::vector<Rule> RulesOf(const std::vector<std::string>& lines) {
  std::vector<RouteRec> rules;
  // All lines add to the same vector, so a partial pattern at the start of one line can take its
  // zone and net from the last rule of the line before.
  for (const std::string& l : lines) AddRouteLine(rules, l, 2, 250);
  std::vector<Rule> out;
  // The values are matched by position, so their order must follow the members of Rule.
  for (const RouteRec& r : rules) out.push_back({r.Action, r.ForZone, r.ForNet, r.ForNode, r.ForPoint});
  return out;
}

// Takes each word down two roads: ExpandPattern alone, for the completed text, and a whole route
// line, for the numbers stored. A missing point becomes 0, whereas ALL as the last part also opens
// the parts after it: 5:60/7 gives 5:60/7.0, but 5:60/ALL gives 5:60/-1.-1.
TEST(RoutesTest, EveryFormOfPatternWord) {
  // The previous rule, from which partial patterns take zone and net.
  const RouteRec previous{'I', 3, 400, -1, -1};
  const struct {
    const char* Word;
    const char* Full;
    // Written with 'I' for the ROUTE-FOR run; the EXCEPT run below changes just the action.
    Rule Stored;
  } cases[] = {
      {"ALL", "-1:-1/-1.-1", {'I', -1, -1, -1, -1}},
      {"all", "-1:-1/-1.-1", {'I', -1, -1, -1, -1}},
      {"MYZONE", "2:-1/-1.-1", {'I', 2, -1, -1, -1}},
      {"MyZone", "2:-1/-1.-1", {'I', 2, -1, -1, -1}},
      {"MYNET", "2:250/-1.-1", {'I', 2, 250, -1, -1}},
      {"mynet", "2:250/-1.-1", {'I', 2, 250, -1, -1}},
      {"5:ALL", "5:-1/-1.-1", {'I', 5, -1, -1, -1}},
      {"5:all", "5:-1/-1.-1", {'I', 5, -1, -1, -1}},
      {"5:60/ALL", "5:60/-1.-1", {'I', 5, 60, -1, -1}},
      {"5:60/7", "5:60/7.0", {'I', 5, 60, 7, 0}},
      {"5:60/7.8", "5:60/7.8", {'I', 5, 60, 7, 8}},
      {"60/ALL", "3:60/-1.-1", {'I', 3, 60, -1, -1}},
      {"60/7", "3:60/7.0", {'I', 3, 60, 7, 0}},
      {"60/7.8", "3:60/7.8", {'I', 3, 60, 7, 8}},
      {"7", "3:400/7.0", {'I', 3, 400, 7, 0}},
      {"7.8", "3:400/7.8", {'I', 3, 400, 7, 8}},
      {"-1:-1/-1.-1", "-1:-1/-1.-1", {'I', -1, -1, -1, -1}},
      {"5:-1/-1.-1", "5:-1/-1.-1", {'I', 5, -1, -1, -1}},
      {"5:60/7.-1", "5:60/7.-1", {'I', 5, 60, 7, -1}},
      // ALL in the point position is no wildcard; text that is no number
      // stores 0.
      {"5:60/7.ALL", "5:60/7.ALL", {'I', 5, 60, 7, 0}},
      {"7.all", "3:400/7.ALL", {'I', 3, 400, 7, 0}},
      {"5:60/X", "5:60/X.0", {'I', 5, 60, 0, 0}},
      {"32767:32767/32767.32767", "32767:32767/32767.32767", {'I', 32767, 32767, 32767, 32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    // The 2 and 250 serve MYZONE and MYNET, while partial words draw on previous: 60/7 takes zone
    // 3, and 7 takes 3:400.
    EXPECT_EQ(ExpandPattern(c.Word, 2, 250, &previous), std::optional<std::string>(c.Full));
    // The leading 3:400/ALL stores the same values as previous, so the word under test finds the
    // same zone and net here as in the direct call.
    const std::vector<Rule> rules = RulesOf({std::string("ROUTE-FOR 3:400/ALL ") + c.Word});
    // Must be fatal, since rules[1] is read next and a dropped pattern would leave one rule.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1], c.Stored);
    const std::vector<Rule> except = RulesOf({std::string("EXCEPT 3:400/ALL ") + c.Word});
    ASSERT_EQ(except.size(), 2u);
    // EXCEPT has to complete and store a word just as ROUTE-FOR does, apart from the action.
    Rule e = c.Stored;
    e.Action = 'E';
    EXPECT_EQ(except[1], e);
  }
}

// Two kinds of failure: partial words with no previous rule, where the primary address 2:250 is
// not used as a substitute, and words such as 5:60 that name a zone but no node, which fail even
// with a previous rule.
TEST(RoutesTest, PatternsThatCannotBeCompleted) {
  const RouteRec previous{'I', 3, 400, -1, -1};
  const struct {
    const char* Word;
    bool WithPrevious;
  } cases[] = {
      {"7", false},      {"7.8", false},    {"60/7", false},  {"60/ALL", false},
      {"60/7.8", false}, {"5:60", true},    {"5:60.1", true}, {"5:", true},
      {"5:XALL", true},  {"2:250", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandPattern(c.Word, 2, 250, c.WithPrevious ? &previous : nullptr), std::nullopt)
        << c.Word;
  // Full forms need no previous rule.
  EXPECT_EQ(ExpandPattern("5:60/7", 2, 250, nullptr), std::optional<std::string>("5:60/7.0"));
  // MYZONE needs just the zone passed in, so it works on a null previous rule, in lower case too.
  EXPECT_EQ(ExpandPattern("myzone", 2, 250, nullptr), std::optional<std::string>("2:-1/-1.-1"));
}

// Covers how rules lend to each other and what is dropped. In "2:250/5 2:250 7" the middle pattern
// is dropped and 7 still completes from the first, giving 2:250/7.0. A lent net may itself be the
// wildcard: "2:ALL 5" stores 2:-1/5.0. Numbers run from -1 to 32767, so 32768 and -2 drop their
// pattern.
TEST(RoutesTest, RouteLinesOfAFeedBlock) {
  const struct {
    std::vector<std::string> Lines;
    std::vector<Rule> Rules;
  } cases[] = {
      {{"ROUTE-FOR 2:250/ALL 251/ALL EXCEPT 2:250/10"},
       {{'I', 2, 250, -1, -1}, {'I', 2, 251, -1, -1}, {'E', 2, 250, 10, 0}}},
      {{"EXCEPT 2:250/5 6"}, {{'E', 2, 250, 5, 0}, {'E', 2, 250, 6, 0}}},
      {{"ROUTE-FOR 2:250/5 6.1"}, {{'I', 2, 250, 5, 0}, {'I', 2, 250, 6, 1}}},
      {{"ROUTE-FOR ALL"}, {{'I', -1, -1, -1, -1}}},
      {{"ROUTE-FOR myzone"}, {{'I', 2, -1, -1, -1}}},
      {{"ROUTE-FOR MYNET"}, {{'I', 2, 250, -1, -1}}},
      {{"ROUTE-FOR 2:ALL"}, {{'I', 2, -1, -1, -1}}},
      {{"ROUTE-FOR 2:-1/-1.-1"}, {{'I', 2, -1, -1, -1}}},
      {{"ROUTE-FOR 2:250/5.ALL"}, {{'I', 2, 250, 5, 0}}},
      {{"ROUTE-FOR 2:250/5", "ROUTE-FOR 7"}, {{'I', 2, 250, 5, 0}, {'I', 2, 250, 7, 0}}},
      {{"ROUTE-FOR 2:250/5 EXCEPT 9"}, {{'I', 2, 250, 5, 0}, {'E', 2, 250, 9, 0}}},
      {{"ROUTE-FOR 2:ALL 5"}, {{'I', 2, -1, -1, -1}, {'I', 2, -1, 5, 0}}},
      {{"ROUTE-FOR 1:100/ALL", "EXCEPT 10 11.2"},
       {{'I', 1, 100, -1, -1}, {'E', 1, 100, 10, 0}, {'E', 1, 100, 11, 2}}},
      {{"route-for 1:ALL except 1:2/ALL 3/4"},
       {{'I', 1, -1, -1, -1}, {'E', 1, 2, -1, -1}, {'E', 1, 3, 4, 0}}},
      {{"ROUTE-FOR  3:1/1   2:2/2  "}, {{'I', 3, 1, 1, 0}, {'I', 2, 2, 2, 0}}},
      // Patterns that are dropped add no rule and lend nothing to the next.
      {{"ROUTE-FOR 5"}, {}},
      {{"ROUTE-FOR 250/5 2:250/6"}, {{'I', 2, 250, 6, 0}}},
      {{"ROUTE-FOR 2:250"}, {}},
      {{"ROUTE-FOR 2:250.1"}, {}},
      {{"ROUTE-FOR 2:250 5"}, {}},
      {{"ROUTE-FOR 2:250/5 2:250 7"}, {{'I', 2, 250, 5, 0}, {'I', 2, 250, 7, 0}}},
      {{"ROUTE-FOR 2:32768/ALL"}, {}},
      {{"ROUTE-FOR 2:250/-2"}, {}},
      {{"ROUTE-FOR 2:250/5.40000"}, {}},
      {{"ROUTE-FOR 2:250/99999999999"}, {}},
      {{"ROUTE-FOR -5:ALL"}, {}},
      {{"ROUTE-FOR 2:250/32767.32767"}, {{'I', 2, 250, 32767, 32767}}},
      {{"ROUTE-FOR"}, {}},
      {{"EXCEPT"}, {}},
  };
  for (const auto& c : cases) {
    std::string what;
    // The brackets show where each line begins and ends, trailing blanks included.
    for (const std::string& l : c.Lines) what += "[" + l + "]";
    EXPECT_EQ(RulesOf(c.Lines), c.Rules) << what;
  }
}

// The address belongs to the call, not to the list: the second line uses zone 4, while the rule
// stored by the first must still say 3:7.
TEST(RoutesTest, MyZoneAndMyNetTakeThePrimaryAddressOfTheLine) {
  std::vector<RouteRec> rules;
  AddRouteLine(rules, "ROUTE-FOR MYNET", 3, 7);
  AddRouteLine(rules, "ROUTE-FOR MYZONE", 4, 8);
  ASSERT_EQ(rules.size(), 2u);
  // The outer parentheses are needed, since the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ((Rule{rules[0].Action, rules[0].ForZone, rules[0].ForNet, rules[0].ForNode,
                  rules[0].ForPoint}),
            (Rule{'I', 3, 7, -1, -1}));
  EXPECT_EQ((Rule{rules[1].Action, rules[1].ForZone, rules[1].ForNet, rules[1].ForNode,
                  rules[1].ForPoint}),
            (Rule{'I', 4, -1, -1, -1}));
}

// A rule matches when each field is -1 or equal to the destination's. Point 0 is an exact value,
// so 2:250/10.0 does not cover 2:250/10.1, and a wildcard may stand before fixed fields, as in
// 2:-1/5.0 against 2:999/5.0. The action plays no part: 'E' rules match in the same way.
TEST(RoutesTest, RuleMatchesFieldByField) {
  const struct {
    RouteRec Rule;
    // Unsigned 16-bit like the message header's words, so a destination can reach 65535, beyond
    // the largest number a rule stores.
    uint16_t Zone, Net, Node, Point;
    bool Matches;
  } cases[] = {
      {{'I', -1, -1, -1, -1}, 0, 0, 0, 0, true},
      {{'I', -1, -1, -1, -1}, 65535, 65535, 65535, 65535, true},
      {{'I', 2, 250, -1, -1}, 2, 250, 10, 0, true},
      {{'I', 2, 250, -1, -1}, 2, 250, 10, 5, true},
      {{'I', 2, 250, -1, -1}, 2, 251, 10, 0, false},
      {{'I', 2, 250, -1, -1}, 3, 250, 10, 0, false},
      {{'E', 2, 250, 10, 0}, 2, 250, 10, 0, true},
      {{'E', 2, 250, 10, 0}, 2, 250, 10, 1, false},
      {{'I', 2, 250, 10, -1}, 2, 250, 10, 3, true},
      {{'I', 2, 250, 10, -1}, 2, 250, 11, 3, false},
      {{'I', 2, -1, 5, 0}, 2, 999, 5, 0, true},
      {{'I', 2, -1, 5, 0}, 2, 999, 6, 0, false},
      {{'I', 0, 0, 0, 0}, 0, 0, 0, 0, true},
      {{'I', 32767, 32767, 32767, 32767}, 32767, 32767, 32767, 32767, true},
      {{'I', 32767, 32767, 32767, 32767}, 32767, 32767, 32767, 32766, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RuleMatches(c.Rule, c.Zone, c.Net, c.Node, c.Point), c.Matches)
        << c.Rule.ForZone << ":" << c.Rule.ForNet << "/" << c.Rule.ForNode << "."
        << c.Rule.ForPoint << " vs " << c.Zone << ":" << c.Net << "/" << c.Node << "." << c.Point;
}

}  // namespace
