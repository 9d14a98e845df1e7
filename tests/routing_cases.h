// The routing cases: feed blocks, a destination, attributes and flags, and
// which feed takes the message, by which rule, or why it stays.  Plain data,
// shared by the feed choice's unit table and the whole-run route queries.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace routing_cases {

// One feed block.
struct FeedDef {
  const char* Address;  // nullptr: a block without FTPFEED and FTPOUT
  std::vector<std::string> Extra;
};

// Why a message stays, in the order of the feed choice's reasons.
enum class Stay { None, NoFeed, Except, Sent, FileRouted, Locked, Direct, Immediate, Crash };

// One case; the destination is in zone 2, the system is 2:250/123.0.
struct RouteCase {
  const char* Name;
  std::vector<FeedDef> Feeds;
  uint16_t DestNet, DestNode, DestPoint;
  uint16_t Attrib;
  const char* Flags;  // the ^aFLAGS words: "", "LOK", "DIR" or "IMM"
  int Feed;           // the feed that exports it, 0 for none
  Stay Why;
  int Rule = -1;  // the deciding route-for rule, -1 for a direct match
};

// Test output names a case by its name.
inline void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.Name; }

inline FeedDef AWith(std::vector<std::string> extra) { return {"2:250/99.0", std::move(extra)}; }
inline FeedDef BWith(std::vector<std::string> extra) { return {"2:250/88.0", std::move(extra)}; }

// True for a case whose message is plain: local, no crash, file, sent or
// flags, as a route query asks about.
inline bool Plain(const RouteCase& c) {
  return std::string(c.Flags).empty() && (c.Attrib & (0x0002 | 0x0008 | 0x0010)) == 0;
}

inline const std::vector<RouteCase>& Cases() {
  static const FeedDef A{"2:250/99.0", {}}, B{"2:250/88.0", {}}, C{"2:251/77.0", {}};
  static const std::vector<RouteCase> cases = {
      {"DirectMatch", {A, B}, 250, 88, 0, 0x0100, "", 2, Stay::None},
      {"PointMustMatchToo", {A}, 250, 99, 1, 0x0100, "", 0, Stay::NoFeed},
      {"RoutedByRule", {AWith({"ROUTE-FOR 2:251/ALL"})}, 251, 10, 0, 0x0100, "", 1, Stay::None, 0},
      {"NodeRuleTakesNoPoints", {AWith({"ROUTE-FOR 2:251/10"})}, 251, 10, 3, 0x0100, "", 0,
       Stay::NoFeed},
      {"AnyPointRuleTakesPoints", {AWith({"ROUTE-FOR 2:251/10.-1"})}, 251, 10, 3, 0x0100, "", 1,
       Stay::None, 0},
      {"ExceptAfterRouteForCancels", {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})}, 250, 10, 0,
       0x0100, "", 0, Stay::Except},
      {"ExceptAfterRouteForOtherNet", {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"})}, 251, 10, 0,
       0x0100, "", 1, Stay::None, 0},
      {"ExceptBeforeRouteForIgnored", {AWith({"EXCEPT 2:250/ALL", "ROUTE-FOR 2:ALL"})}, 250, 10,
       0, 0x0100, "", 1, Stay::None, 1},
      {"OnlyFirstRouteForCounts", {AWith({"ROUTE-FOR 2:250/ALL 2:ALL EXCEPT 2:250/10"})}, 250,
       10, 0, 0x0100, "", 0, Stay::Except},
      {"ExceptWithheldThenALaterFeedTakesIt",
       {AWith({"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL"}), BWith({"ROUTE-FOR 2:250/10"})}, 250, 10, 0,
       0x0100, "", 2, Stay::None, 0},
      {"FirstFeedWinsOverLaterDirect", {AWith({"ROUTE-FOR ALL"}), B}, 250, 88, 0, 0x0100, "", 1,
       Stay::None, 0},
      {"UndefinedFeedOneBlocksAll", {{nullptr, {}}, B}, 250, 88, 0, 0x0100, "", 0, Stay::NoFeed},
      {"NoFeedTakesIt", {A, B}, 250, 77, 0, 0x0100, "", 0, Stay::NoFeed},
      {"FileAttachDirect", {A}, 250, 99, 0, 0x0110, "", 1, Stay::None},
      {"FileAttachNeverRouted", {AWith({"ROUTE-FOR ALL"}), B, C}, 251, 77, 0, 0x0110, "", 0,
       Stay::FileRouted},
      {"LockedNeverSent", {A}, 250, 99, 0, 0x0100, "LOK", 0, Stay::Locked},
      {"DirectFlagSent", {A}, 250, 99, 0, 0x0100, "DIR", 1, Stay::None},
      {"DirectFlagIgnored", {AWith({"IGNORE_DIR"})}, 250, 99, 0, 0x0100, "DIR", 0, Stay::Direct},
      {"ImmediateHeldBack", {A}, 250, 99, 0, 0x0100, "IMM", 0, Stay::Immediate},
      {"ImmediateSent", {AWith({"SEND_IMM"})}, 250, 99, 0, 0x0100, "IMM", 1, Stay::None},
      {"AlreadySent", {A}, 250, 99, 0, 0x0108, "", 0, Stay::Sent},
      {"CrashHeldBack", {A}, 250, 99, 0, 0x0102, "", 0, Stay::Crash},
      {"CrashSent", {AWith({"SEND_CRASH"})}, 250, 99, 0, 0x0102, "", 1, Stay::None},
      {"CrashNotOfferedToALaterFeed", {AWith({"ROUTE-FOR ALL"}), BWith({"SEND_CRASH"})}, 250, 88,
       0, 0x0102, "", 0, Stay::Crash},
      {"HoldAndPrivateDoNotMatter", {A}, 250, 99, 0, 0x0201, "", 1, Stay::None},
  };
  return cases;
}

// The feed blocks of a case as configuration lines; outDir(n) names feed
// n's outbound directory.  A first block without FTPFEED is followed by a
// feed that completes the file and is never reached.
template <typename OutDir>
std::string FeedBlocks(const std::vector<FeedDef>& feeds, OutDir outDir) {
  std::string text;
  for (size_t i = 0; i < feeds.size(); ++i) {
    text += "BEGIN\n";
    if (feeds[i].Address) {
      text += std::string("FTPFEED ") + feeds[i].Address + "\nFTPOUT " +
              outDir(static_cast<int>(i + 1)) + "\n";
      for (const std::string& l : feeds[i].Extra) text += l + "\n";
    }
    text += "END\n";
  }
  if (!feeds.empty() && !feeds[0].Address)
    text += "BEGIN\nFTPFEED 9:9/9.0\nFTPOUT " + outDir(9) + "\nEND\n";
  return text;
}

}  // namespace routing_cases
