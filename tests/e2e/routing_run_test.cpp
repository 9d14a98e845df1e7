// Whole runs that decide which feed, if any, takes a message.
#include <gtest/gtest.h>

#include <ostream>

#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

// Three feeds, each with its own outbound directory.
const char* const kA = "2:250/99.0";
const char* const kB = "2:250/88.0";
const char* const kC = "2:251/77.0";

struct FeedDef {
  const char* Address;  // nullptr: a block without FTPFEED and FTPOUT
  std::vector<std::string> Extra;
};

struct RouteCase {
  const char* Name;
  std::vector<FeedDef> Feeds;
  uint16_t DestNet, DestNode, DestPoint;  // the point goes into a TOPT kludge
  uint16_t Attrib;
  const char* Flags;    // text of a ^aFLAGS line, "" for none
  int Feed;             // 1-based index of the feed that exports it, 0 for none
  bool Attach = false;  // a file-attach message naming an existing file
};

// A case prints as its name in test output.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.Name; }

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, PicksTheFeedOrLeavesTheMessageAlone) {
  const RouteCase& c = GetParam();
  Sandbox box;
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds.clear();
  for (size_t i = 0; i < c.Feeds.size(); ++i) {
    const std::string out = "out" + std::to_string(i + 1);
    box.MakeDir(out);
    if (!c.Feeds[i].Address) {
      cfg.Feeds.push_back(FeedCfg{});
      cfg.Feeds.back().FtpFeed.clear();
      continue;
    }
    cfg.Feeds.push_back(Feed(box, c.Feeds[i].Address, out, c.Feeds[i].Extra));
  }
  std::string text = ConfigText(cfg);
  // A block without FTPFEED: the harness always writes one, so drop it.
  for (size_t at; (at = text.find("FTPFEED \r\n")) != std::string::npos;) text.erase(at, 10);
  box.Write("cfg/NMGATE.CFG", text);

  StoredMsg m;
  m.Dest_Net = c.DestNet;
  m.Dest_Node = c.DestNode;
  m.Attrib = c.Attrib;
  if (c.Attach) {
    box.MakeDir("files");
    box.Write("files/A.ZIP", "zip");
    m.Subj = box.Path("files/A.ZIP");
    ASSERT_LT(m.Subj.size(), 72u) << "the sandbox path is too long for a subject";
  }
  m.Text = "";
  if (*c.Flags) m.Text += std::string("\001FLAGS ") + c.Flags + "\r";
  if (c.DestPoint) m.Text += "\001TOPT " + std::to_string(c.DestPoint) + "\r";
  m.Text += "Body.\r";
  const std::string stored = MsgBytes(m);
  box.Write("net/1.MSG", stored);

  RunResult r = RunGate(box);
  const std::string log = box.Read("cfg/gate.log");
  for (size_t i = 0; i < c.Feeds.size(); ++i) {
    const std::string out = "out" + std::to_string(i + 1);
    std::vector<std::string> files = box.List(out);
    size_t want = static_cast<int>(i + 1) == c.Feed ? (c.Attach ? 2u : 1u) : 0u;
    EXPECT_EQ(files.size(), want) << out << "\n" << r.Console;
  }
  EXPECT_TRUE(box.List("cwd").empty());
  if (c.Feed == 0) {
    EXPECT_EQ(r.ExitCode, 2) << r.Console;
    EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), stored));
    EXPECT_FALSE(Contains(log, "Processing temporary packets"));
    EXPECT_FALSE(Contains(r.Console, "Processing temporary packets"));
    return;
  }
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(WordAt(box.Read("net/1.MSG"), 186), c.Attrib | 0x0008);
  const std::string out = "out" + std::to_string(c.Feed);
  for (const std::string& name : box.List(out)) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".PKT") continue;
    std::string pkt = box.Read(out + "/" + name);
    ASSERT_GE(pkt.size(), 58u);
    // The packet goes to the feed's own address, whatever the message's.
    const std::string feed = c.Feeds[c.Feed - 1].Address;
    EXPECT_EQ(WordAt(pkt, 2), std::stoi(feed.substr(feed.find('/') + 1)));
    EXPECT_EQ(WordAt(pkt, 22), std::stoi(feed.substr(2)));
    EXPECT_TRUE(Contains(pkt, PackedHead(m) + m.Text));
  }
}

const FeedDef FeedA{kA, {}}, FeedB{kB, {}}, FeedC{kC, {}};
FeedDef AWith(std::vector<std::string> extra) { return FeedDef{kA, std::move(extra)}; }
FeedDef BWith(std::vector<std::string> extra) { return FeedDef{kB, std::move(extra)}; }

INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    ::testing::Values(
        RouteCase{"DirectMatch", {FeedA, FeedB}, 250, 88, 0, 0x0100, "", 2},
        RouteCase{"PointMustMatchToo", {FeedA}, 250, 99, 1, 0x0100, "", 0},
        RouteCase{"RoutedByRule", {AWith({"ROUTE-FOR 2:251/ALL"})}, 251, 10, 0, 0x0100, "", 1},
        RouteCase{
            "NodeRuleTakesNoPoints", {AWith({"ROUTE-FOR 2:251/10"})}, 251, 10, 3, 0x0100, "", 0},
        RouteCase{"AnyPointRuleTakesPoints",
                  {AWith({"ROUTE-FOR 2:251/10.-1"})},
                  251,
                  10,
                  3,
                  0x0100,
                  "",
                  1},
        RouteCase{"ExceptAfterRouteForCancels",
                  {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})},
                  250,
                  10,
                  0,
                  0x0100,
                  "",
                  0},
        RouteCase{"ExceptAfterRouteForOtherNet",
                  {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})},
                  251,
                  10,
                  0,
                  0x0100,
                  "",
                  1},
        RouteCase{"ExceptBeforeRouteForIgnored",
                  {AWith({"EXCEPT 2:250/ALL", "ROUTE-FOR 2:ALL"})},
                  250,
                  10,
                  0,
                  0x0100,
                  "",
                  1},
        RouteCase{"OnlyFirstRouteForCounts",
                  {AWith({"ROUTE-FOR 2:250/ALL 2:ALL EXCEPT 2:250/10"})},
                  250,
                  10,
                  0,
                  0x0100,
                  "",
                  0},
        RouteCase{"FirstFeedWinsOverLaterDirect",
                  {AWith({"ROUTE-FOR ALL"}), FeedB},
                  250,
                  88,
                  0,
                  0x0100,
                  "",
                  1},
        RouteCase{"UndefinedFeedOneBlocksAll", {{nullptr, {}}, FeedB}, 250, 88, 0, 0x0100, "", 0},
        RouteCase{"NoFeedTakesIt", {FeedA, FeedB}, 250, 77, 0, 0x0100, "", 0},
        RouteCase{"FileAttachDirect", {FeedA}, 250, 99, 0, 0x0110, "", 1, true},
        RouteCase{"FileAttachNeverRouted",
                  {AWith({"ROUTE-FOR ALL"}), FeedB, FeedC},
                  251,
                  77,
                  0,
                  0x0110,
                  "",
                  0,
                  true},
        RouteCase{"LockedNeverSent", {FeedA}, 250, 99, 0, 0x0100, "LOK", 0},
        RouteCase{"DirectFlagSent", {FeedA}, 250, 99, 0, 0x0100, "DIR", 1},
        RouteCase{"DirectFlagIgnored", {AWith({"IGNORE_DIR"})}, 250, 99, 0, 0x0100, "DIR", 0},
        RouteCase{"ImmediateHeldBack", {FeedA}, 250, 99, 0, 0x0100, "IMM", 0},
        RouteCase{"ImmediateSent", {AWith({"SEND_IMM"})}, 250, 99, 0, 0x0100, "IMM", 1},
        RouteCase{"AlreadySent", {FeedA}, 250, 99, 0, 0x0108, "", 0},
        RouteCase{"CrashHeldBack", {FeedA}, 250, 99, 0, 0x0102, "", 0},
        RouteCase{"CrashSent", {AWith({"SEND_CRASH"})}, 250, 99, 0, 0x0102, "", 1},
        RouteCase{"CrashNotOfferedToALaterFeed",
                  {AWith({"ROUTE-FOR ALL"}), BWith({"SEND_CRASH"})},
                  250,
                  88,
                  0,
                  0x0102,
                  "",
                  0},
        RouteCase{"HoldAndPrivateDoNotMatter", {FeedA}, 250, 99, 0, 0x0201, "", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
