// Whole runs around the temporary packets: a leftover from an earlier run,
// and placing the finished packets in the outbound directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <set>

#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

struct LeftoverCase {
  const char* Name;
  const char* FeedAddress;
  const char* TempName;  // the feed's temporary packet name, in base 36
  uint16_t DestNet, DestNode;
  std::string Kludges;  // completing the destination zone and point
  std::string Leftover;
};

// A case prints as its name in test output.
void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.Name; }

class Leftover : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(Leftover, StopsTheRunAndIsLeftAlone) {
  const LeftoverCase& c = GetParam();
  Sandbox box;
  WriteConfig(box, {Feed(box, c.FeedAddress, "out")});
  StoredMsg m;
  m.Dest_Net = c.DestNet;
  m.Dest_Node = c.DestNode;
  m.Text = c.Kludges + "Body.\r";
  const std::string stored = MsgBytes(m);
  box.Write("net/1.MSG", stored);
  box.Write(std::string("cwd/") + c.TempName, c.Leftover);

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 253) << r.Console;
  EXPECT_EQ(box.List("cwd"), std::vector<std::string>{c.TempName});
  EXPECT_TRUE(SameBytes(box.Read(std::string("cwd/") + c.TempName), c.Leftover));
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), stored));
  EXPECT_TRUE(box.List("out").empty());
  EXPECT_EQ(Tail(LogEntries(box.Read("cfg/gate.log")), 2),
            (std::vector<Entry>{{'!', "Oh no! There's an old file here! Move it please!"},
                                {' ', std::string("Filename: ") + c.TempName + "."}}));
  EXPECT_EQ(Tail(ConsoleLines(r.Console), 2),
            (std::vector<std::string>{"       Wait! Found old file! Please move manually!",
                                      "       Then re-execute NMGATE."}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, Leftover,
    ::testing::Values(LeftoverCase{"Node", "2:250/10.0", "00206Y.00A", 250, 10, "", "old packet"},
                      LeftoverCase{"OtherZone", "1:234/56.0", "00106I.01K", 234, 56,
                                   "\001INTL 1:234/56 2:250/123\r", ""},
                      LeftoverCase{"Point", "2:250/99.7", "POINT.007", 250, 99, "\001TOPT 7\r",
                                   "x"},
                      LeftoverCase{"HighestNumbers", "32767:0/1295.0", "PA7000.0ZZ", 0, 1295,
                                   "\001INTL 32767:0/1295 2:250/123\r", std::string(100, '\0')}),
    [](const auto& info) { return std::string(info.param.Name); });

// The name between a prefix and a suffix in a text, "" when absent.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  size_t a = text.find(before);
  if (a == std::string::npos) return "";
  a += before.size();
  size_t b = text.find(after, a);
  return b == std::string::npos ? "" : text.substr(a, b - a);
}

bool LooksLikeClockName(const std::string& name) {
  if (name.size() != 12 || name.substr(0, 7) != "2214032" || name.substr(8) != ".PKT") return false;
  return name[7] >= '0' && name[7] <= '9';
}

// Feed 1's outbound directory is missing; feed 2's exists but is never
// reached, since the run ends at the first packet that cannot be placed.
TEST(Finalise, MissingOutboundDirectoryLeavesThePackets) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "gone"), Feed(box, "2:250/88.0", "out")});
  StoredMsg toA;
  StoredMsg toB;
  toB.Dest_Node = 88;
  toB.Text = "For B.\r";
  box.Write("net/1.MSG", MsgBytes(toA));
  box.Write("net/2.MSG", MsgBytes(toB));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 255) << r.Console;
  EXPECT_TRUE(box.List("out").empty());
  EXPECT_FALSE(box.Exists("gone"));
  EXPECT_EQ(box.List("cwd"), (std::vector<std::string>{"00206Y.02G", "00206Y.02R"}));
  // Feed 1's packet got its terminator, feed 2's was not looked at.
  EXPECT_TRUE(SameBytes(SettleClock(box.Read("cwd/00206Y.02R")),
                        PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + PackedHead(toA) +
                            toA.Text + Via() + B("\0\0")));
  EXPECT_TRUE(SameBytes(
      SettleClock(box.Read("cwd/00206Y.02G")),
      PktHeaderBytes({2, 250, 123, 0}, {2, 250, 88, 0}) + PackedHead(toB) + toB.Text + Via()));

  const std::string log = box.Read("cfg/gate.log");
  const std::string target = box.Path("gone") + "/";
  const std::string name = Between(log, "Problem moving temp outbound packet to " + target, "!");
  EXPECT_TRUE(LooksLikeClockName(name)) << log;
  const std::string full = target + name;
  EXPECT_EQ(From(LogEntries(log), Entry{'+', "Processing temporary packets"}),
            (std::vector<Entry>{
                {'+', "Processing temporary packets"},
                {'?', "Problem moving temp outbound packet to " + full + "!; -1b"},
                {'+', "Leaving temp packet \"00206Y.02R\" in current directory!"},
                {' ', "  Outbound packet name should be " + full + "."},
                {'+', "Mail processing complete"},
            }));
  EXPECT_EQ(From(ConsoleLines(r.Console), std::string("+ Processing temporary packets")),
            (std::vector<std::string>{
                "+ Processing temporary packets",
                "? Problem moving temp outbound packet to " + full + "!; -1b",
                "+ Leaving temp packet \"00206Y.02R\" in current directory!",
                "  Outbound packet name should be " + full + ".",
                "",
                "Mail processing complete.",
            }));
}

TEST(Finalise, FeedsSharingAnOutboundDirectoryGetTwoNames) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out"), Feed(box, "2:250/88.0", "out")});
  StoredMsg toA;
  StoredMsg toB;
  toB.Dest_Node = 88;
  box.Write("net/1.MSG", MsgBytes(toA));
  box.Write("net/2.MSG", MsgBytes(toB));

  RunResult r = RunGate(box);
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<std::string> names = box.List("out");
  ASSERT_EQ(names.size(), 2u) << r.Console;
  std::set<uint16_t> dests;
  for (const std::string& n : names) {
    EXPECT_TRUE(LooksLikeClockName(n)) << n;
    std::string pkt = box.Read("out/" + n);
    ASSERT_GE(pkt.size(), 58u);
    dests.insert(WordAt(pkt, 2));
    EXPECT_EQ(pkt.substr(pkt.size() - 2), B("\0\0"));
  }
  EXPECT_EQ(dests, (std::set<uint16_t>{88, 99}));
  EXPECT_TRUE(box.List("cwd").empty());
  size_t placed = 0;
  for (const Entry& e : LogEntries(box.Read("cfg/gate.log")))
    if (e.first == '*' && e.second.rfind("  Outbound Packet: " + box.Path("out") + "/", 0) == 0)
      ++placed;
  EXPECT_EQ(placed, 2u);
}

// Every name the clock can give during the second 14:03:09 is taken, so the
// packet waits for the next second's names; nothing already there changes.
TEST(Finalise, TakenNamesAreNeverOverwritten) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  std::vector<std::string> taken;
  for (char d = '0'; d <= '9'; ++d) {
    taken.push_back(std::string("2214039") + d + ".PKT");
    box.Write("out/" + taken.back(), "keep " + taken.back());
  }

  RunResult r = RunGate(box, {}, "2026-12-22 14:03:09");
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<std::string> names = box.List("out");
  ASSERT_EQ(names.size(), 11u);
  for (const std::string& t : taken) EXPECT_EQ(box.Read("out/" + t), "keep " + t);
  std::string placed;
  for (const std::string& n : names)
    if (n.rfind("2214039", 0) != 0) placed = n;
  ASSERT_EQ(placed.size(), 12u) << placed;
  EXPECT_EQ(placed.substr(0, 6), "221403");
  EXPECT_EQ(placed.substr(8), ".PKT");
  EXPECT_EQ(box.Read("out/" + placed).substr(0, 4), B("\x7B\x00\x63\x00"));
  EXPECT_TRUE(box.List("cwd").empty());
}

}  // namespace

namespace {

#ifndef FAULTSHIM_PATH
#define FAULTSHIM_PATH "libfaultshim.so"
#endif

// A run under the fault library with the given entries.
RunResult RunShimmed(const Sandbox& box, std::vector<std::string> env) {
  env.push_back(std::string("LD_PRELOAD=") + FAULTSHIM_PATH);
  env.push_back("FAULT_ROOT=" + box.Path());
  return box.Run({"-P" + box.Path("cfg")}, "cwd", e2e::kStart, env);
}

// A link put in place of the temporary packet right after it got its name
// receives nothing: the packet is written through the descriptor the run
// keeps, and what is placed is the file the run wrote, copied from it; the
// planted name is left alone.
TEST(Finalise, ALinkPutInPlaceOfTheTemporaryPacketReceivesNothing) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  box.Write("victim", "not a packet");
  StoredMsg first, second;
  second.Text = "The second one.\r";
  box.Write("net/1.MSG", MsgBytes(first));
  box.Write("net/2.MSG", MsgBytes(second));
  RunResult r = RunShimmed(box, {"FAULT_SWAP=00206Y.02R:" + box.Path("victim")});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_EQ(box.Read("victim"), "not a packet");
  EXPECT_TRUE(SameBytes(SettleClock(OnlyPacket(box)),
                        PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + PackedHead(first) +
                            first.Text + Via() + PackedHead(second) + second.Text + Via() +
                            B("\0\0")));
  EXPECT_EQ(box.List("cwd"), std::vector<std::string>{"00206Y.02R"});
}

// On a file system without the no-replace rename the packet is placed with
// a hard link; a temporary name that cannot be removed afterwards is said
// to be the placed packet, to delete and never to move.
TEST(Finalise, ATemporaryNameThatCannotBeRemovedIsReportedAsPlaced) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  RunResult r = RunShimmed(box, {"FAULT_NO_RENAME2=1", "FAULT_UNLINK_FAIL=00206Y.02R"});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::string name;
  const std::string placed = OnlyPacket(box, "out", &name);
  EXPECT_EQ(box.List("cwd"), std::vector<std::string>{"00206Y.02R"});
  EXPECT_EQ(box.Read("cwd/00206Y.02R"), placed);
  const std::string full = box.Path("out") + "/" + name;
  EXPECT_EQ(Tail(ConsoleLines(r.Console), 3),
            (std::vector<std::string>{
                "? Temp packet \"00206Y.02R\" is placed but could not be removed!",
                "  It is " + full + ": delete it, do not move it.", ""}));
  EXPECT_EQ(Tail(LogEntries(box.Read("cfg/gate.log")), 2),
            (std::vector<Entry>{
                {'?', "Temp packet \"00206Y.02R\" is placed but could not be removed!"},
                {' ', "  It is " + full + ": delete it, do not move it."}}));
}

// An attached file placed with a link whose hidden copy cannot be removed
// counts as sent; the hidden copy goes with a later run, once its process
// is gone.  Hidden copies of a process that still runs are left alone.
TEST(Finalise, AHiddenCopyLeftAfterItsLinkCountsAsPlacedAndGoesLater) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out")});
  box.MakeDir("files");
  box.Write("files/A.ZIP", "zipped");
  StoredMsg attach;
  attach.Attrib = 0x0110;
  attach.Subj = box.Path("files/A.ZIP");
  box.Write("net/1.MSG", MsgBytes(attach));
  RunResult r = RunShimmed(box, {"FAULT_NO_RENAME2=1", "FAULT_UNLINK_FAIL=.nmgate-*.tmp"});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_TRUE(Contains(r.Console, "* Copied " + box.Path("files/A.ZIP") + " to ")) << r.Console;
  EXPECT_EQ(box.Read("out/A.ZIP"), "zipped");
  std::vector<std::string> hidden;
  for (const std::string& n : box.List("out"))
    if (n[0] == '.') hidden.push_back(n);
  EXPECT_EQ(hidden.size(), 1u);
  EXPECT_EQ(box.Read("net/1.MSG")[186] & 0x08, 0x08);  // marked sent

  const std::string mine = ".nmgate-" + std::to_string(::getpid()) + "-0.tmp";
  box.Write("out/" + mine, "a live process's copy");
  box.Write("cwd/.nmgate-1-0.tmp", "");  // pid 1 runs: left alone too
  for (const std::string& name : box.List("out"))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".PKT") == 0)
      ::unlink(box.Path("out/" + name).c_str());
  RunResult later = RunGate(box);
  EXPECT_EQ(later.ExitCode, 2) << later.Console;
  EXPECT_EQ(box.List("out"), (std::vector<std::string>{mine, "A.ZIP"}));
  EXPECT_EQ(box.List("cwd"), std::vector<std::string>{".nmgate-1-0.tmp"});
}

}  // namespace
