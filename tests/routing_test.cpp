// The feed choice as a pure function: the same cases the whole runs prove,
// with the reason a message stays, and the rule that took it.
#include "netmail/routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/readconfig.h"
#include "platform/fault.h"

namespace {

struct FeedDef {
  const char* Address;  // nullptr: a block without FTPFEED and FTPOUT
  std::vector<std::string> Extra;
};

struct RouteCase {
  const char* Name;
  std::vector<FeedDef> Feeds;
  uint16_t DestNet, DestNode, DestPoint;
  uint16_t Attrib;
  Kludges K;
  int Feed;  // the feed that exports it, 0 for none
  Veto Why;
  int Rule = -1;  // the deciding route-for rule, -1 for a direct match
};

// The feed table of a configuration with the given blocks.
FeedTable Table(const std::vector<FeedDef>& feeds) {
  std::string text =
      "SYSOP Pat Example\nADDRESS 2:250/123.0\nLOGFILE gate.log\nNETDIR net\nFTPIN in\n";
  for (size_t i = 0; i < feeds.size(); ++i) {
    text += "BEGIN\n";
    if (feeds[i].Address) {
      text += std::string("FTPFEED ") + feeds[i].Address + "\nFTPOUT out" +
              std::to_string(i + 1) + "\n";
      for (const std::string& l : feeds[i].Extra) text += l + "\n";
    }
    text += "END\n";
  }
  if (!feeds.empty() && !feeds[0].Address)
    text += "BEGIN\nFTPFEED 9:9/9.0\nFTPOUT x\nEND\n";  // completes the file; never reached
  return ReadConfigText(text, "test.cfg").Feeds;
}

Kludges Flags(bool lok, bool dir, bool imm) {
  Kludges k;
  k.Locked = lok;
  k.Direct = dir;
  k.Immediate = imm;
  return k;
}

const Kludges None = Flags(false, false, false), Lok = Flags(true, false, false),
               Dir = Flags(false, true, false), Imm = Flags(false, false, true);
const FeedDef A{"2:250/99.0", {}}, B{"2:250/88.0", {}}, C{"2:251/77.0", {}};
FeedDef AWith(std::vector<std::string> extra) { return FeedDef{"2:250/99.0", std::move(extra)}; }
FeedDef BWith(std::vector<std::string> extra) { return FeedDef{"2:250/88.0", std::move(extra)}; }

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
  const RouteDecision d = ChooseFeed(m, c.K, feeds);
  EXPECT_EQ(d.Exported(), c.Feed != 0);
  EXPECT_EQ(static_cast<int>(d.Why), static_cast<int>(c.Why));
  if (c.Feed) {
    EXPECT_EQ(d.Feed, c.Feed);
    EXPECT_EQ(d.Rule, c.Rule);
    EXPECT_EQ(d.Routed, c.Rule >= 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Choose,
    ::testing::Values(
        RouteCase{"DirectMatch", {A, B}, 250, 88, 0, 0x0100, None, 2, Veto::None},
        RouteCase{"PointMustMatchToo", {A}, 250, 99, 1, 0x0100, None, 0, Veto::NoFeed},
        RouteCase{"RoutedByRule", {AWith({"ROUTE-FOR 2:251/ALL"})}, 251, 10, 0, 0x0100, None, 1,
                  Veto::None, 0},
        RouteCase{"NodeRuleTakesNoPoints", {AWith({"ROUTE-FOR 2:251/10"})}, 251, 10, 3, 0x0100,
                  None, 0, Veto::NoFeed},
        RouteCase{"AnyPointRuleTakesPoints", {AWith({"ROUTE-FOR 2:251/10.-1"})}, 251, 10, 3,
                  0x0100, None, 1, Veto::None, 0},
        RouteCase{"ExceptAfterRouteForCancels", {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})},
                  250, 10, 0, 0x0100, None, 0, Veto::Except},
        RouteCase{"ExceptAfterRouteForOtherNet", {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})},
                  251, 10, 0, 0x0100, None, 1, Veto::None, 0},
        RouteCase{"ExceptBeforeRouteForIgnored", {AWith({"EXCEPT 2:250/ALL", "ROUTE-FOR 2:ALL"})},
                  250, 10, 0, 0x0100, None, 1, Veto::None, 1},
        RouteCase{"OnlyFirstRouteForCounts",
                  {AWith({"ROUTE-FOR 2:250/ALL 2:ALL EXCEPT 2:250/10"})}, 250, 10, 0, 0x0100,
                  None, 0, Veto::Except},
        RouteCase{"ExceptWithheldThenALaterFeedTakesIt",
                  {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"}), BWith({"ROUTE-FOR 2:250/10"})},
                  250, 10, 0, 0x0100, None, 2, Veto::None, 0},
        RouteCase{"FirstFeedWinsOverLaterDirect", {AWith({"ROUTE-FOR ALL"}), B}, 250, 88, 0,
                  0x0100, None, 1, Veto::None, 0},
        RouteCase{"UndefinedFeedOneBlocksAll", {{nullptr, {}}, B}, 250, 88, 0, 0x0100, None, 0,
                  Veto::NoFeed},
        RouteCase{"NoFeedTakesIt", {A, B}, 250, 77, 0, 0x0100, None, 0, Veto::NoFeed},
        RouteCase{"FileAttachDirect", {A}, 250, 99, 0, 0x0110, None, 1, Veto::None},
        RouteCase{"FileAttachNeverRouted", {AWith({"ROUTE-FOR ALL"}), B, C}, 251, 77, 0, 0x0110,
                  None, 0, Veto::FileRouted},
        RouteCase{"LockedNeverSent", {A}, 250, 99, 0, 0x0100, Lok, 0, Veto::Locked},
        RouteCase{"DirectFlagSent", {A}, 250, 99, 0, 0x0100, Dir, 1, Veto::None},
        RouteCase{"DirectFlagIgnored", {AWith({"IGNORE_DIR"})}, 250, 99, 0, 0x0100, Dir, 0,
                  Veto::Direct},
        RouteCase{"ImmediateHeldBack", {A}, 250, 99, 0, 0x0100, Imm, 0, Veto::Immediate},
        RouteCase{"ImmediateSent", {AWith({"SEND_IMM"})}, 250, 99, 0, 0x0100, Imm, 1, Veto::None},
        RouteCase{"AlreadySent", {A}, 250, 99, 0, 0x0108, None, 0, Veto::Sent},
        RouteCase{"CrashHeldBack", {A}, 250, 99, 0, 0x0102, None, 0, Veto::Crash},
        RouteCase{"CrashSent", {AWith({"SEND_CRASH"})}, 250, 99, 0, 0x0102, None, 1, Veto::None},
        RouteCase{"CrashNotOfferedToALaterFeed",
                  {AWith({"ROUTE-FOR ALL"}), BWith({"SEND_CRASH"})}, 250, 88, 0, 0x0102, None, 0,
                  Veto::Crash},
        RouteCase{"HoldAndPrivateDoNotMatter", {A}, 250, 99, 0, 0x0201, None, 1, Veto::None}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Choose, TheExceptThatWithheldItIsNamed) {
  const FeedTable feeds =
      Table({A, AWith({"ROUTE-FOR 2:251/ALL 2:252/ALL", "EXCEPT 2:252/5"})});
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
