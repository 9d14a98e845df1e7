// The feed choice as a pure function: the same cases the whole runs prove,
// with the reason a message stays, and the rule that took it.
#include "netmail/routing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config/readconfig.h"
#include "platform/fault.h"
#include "routing_cases.h"

namespace {

using routing_cases::FeedDef;
using routing_cases::RouteCase;

// The feed table of a configuration with the given blocks.
FeedTable Table(const std::vector<FeedDef>& feeds) {
  std::string text =
      "SYSOP Pat Example\nADDRESS 2:250/123.0\nLOGFILE gate.log\nNETDIR net\nFTPIN in\n";
  text += routing_cases::FeedBlocks(feeds, [](int n) { return "out" + std::to_string(n); });
  return ReadConfigText(text, "test.cfg").Feeds;
}

Kludges Flags(const std::string& word) {
  Kludges k;
  k.Locked = word == "LOK";
  k.Direct = word == "DIR";
  k.Immediate = word == "IMM";
  return k;
}

// The shared table names the reasons in the feed choice's order.
static_assert(static_cast<int>(routing_cases::Stay::Crash) == static_cast<int>(Veto::Crash) &&
              static_cast<int>(routing_cases::Stay::Except) == static_cast<int>(Veto::Except));

const Kludges None{};
const FeedDef A{"2:250/99.0", {}};

class Choose : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Choose, PicksTheFeedOrSaysWhyNot) {
  const RouteCase& c = GetParam();
  const FeedTable feeds = Table(c.Feeds);
  NetMsg m{};
  m.Dest_Zone = 2;
  m.Dest_Net = c.DestNet;
  m.Dest_Node = c.DestNode;
  m.Dest_Point = c.DestPoint;
  m.Attrib = c.Attrib;
  const RouteDecision d = ChooseFeed(m, Flags(c.Flags), feeds);
  EXPECT_EQ(d.Exported(), c.Feed != 0);
  EXPECT_EQ(static_cast<int>(d.Why), static_cast<int>(c.Why));
  if (c.Feed) {
    EXPECT_EQ(d.Feed, c.Feed);
    EXPECT_EQ(d.Rule, c.Rule);
    EXPECT_EQ(d.Routed, c.Rule >= 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Choose, ::testing::ValuesIn(routing_cases::Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Choose, TheExceptThatWithheldItIsNamed) {
  const FeedTable feeds =
      Table({A, routing_cases::AWith({"ROUTE-FOR 2:251/ALL 2:252/ALL", "EXCEPT 2:252/5"})});
  NetMsg m{};
  m.Dest_Zone = 2;
  m.Dest_Net = 252;
  m.Dest_Node = 5;
  const RouteDecision d = ChooseFeed(m, None, feeds);
  EXPECT_EQ(static_cast<int>(d.Why), static_cast<int>(Veto::Except));
  EXPECT_EQ(d.ExceptFeed, 2);
  EXPECT_EQ(d.ExceptRule, 2);
}

}  // namespace
