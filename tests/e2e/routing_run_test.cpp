// Whole runs that decide which feed, if any, takes a message.
#include <gtest/gtest.h>

#include <ostream>

#include "../routing_cases.h"
#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

// The routing cases shared with the feed choice's unit table; a file
// attach names an existing file.
using routing_cases::RouteCase;

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, PicksTheFeedOrLeavesTheMessageAlone) {
  const RouteCase& c = GetParam();
  const bool attach = (c.Attrib & 0x0010) != 0;
  Sandbox box;
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds.clear();
  for (size_t i = 0; i < c.Feeds.size(); ++i) {
    const std::string out = "out" + std::to_string(i + 1);
    box.MakeDir(out);
    // A null Address stands for a block without FTPFEED. It still takes a place in the list, so
    // feed N keeps writing to outN for the blocks after it.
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
  if (attach) {
    box.MakeDir("files");
    box.Write("files/A.ZIP", "zip");
    m.Subj = box.Path("files/A.ZIP");
    // The subject field holds 72 bytes with its closing NUL, so 71 characters at most. A longer
    // path would be cut and no longer name the file.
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
    // Feeds count from 1 and i from 0. With Feed 2, only out2 may hold anything: the packet, plus
    // the file itself for an attach.
    size_t want = static_cast<int>(i + 1) == c.Feed ? (attach ? 2u : 1u) : 0u;
    EXPECT_EQ(files.size(), want) << out << "\n" << r.Console;
  }
  EXPECT_TRUE(box.List("cwd").empty());
  // When no feed takes the message, it must stay byte for byte as stored, and the run must not
  // even reach the packet stage.
  if (c.Feed == 0) {
    EXPECT_EQ(r.ExitCode, 2) << r.Console;
    EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), stored));
    EXPECT_FALSE(Contains(log, "Processing temporary packets"));
    EXPECT_FALSE(Contains(r.Console, "Processing temporary packets"));
    return;
  }
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  // Offset 186 is the attribute word of a stored message. Only the sent bit, 0x0008, may be added
  // to it.
  EXPECT_EQ(WordAt(box.Read("net/1.MSG"), 186), c.Attrib | 0x0008);
  const std::string out = "out" + std::to_string(c.Feed);
  for (const std::string& name : box.List(out)) {
    // An attach leaves its file beside the packet, so other names are skipped. The size test comes
    // first because size() - 4 would wrap round for a shorter name.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".PKT") continue;
    std::string pkt = box.Read(out + "/" + name);
    ASSERT_GE(pkt.size(), 58u);
    // The packet goes to the feed's own address, whatever the message's.
    const std::string feed = c.Feeds[c.Feed - 1].Address;
    // Offsets 2 and 22 of the packet header are the destination node and net. For the feed
    // 2:250/99.0, std::stoi reads 99 after the slash and stops at the dot; below, substr(2) skips
    // "2:" and gives 250, which relies on a one-digit zone.
    EXPECT_EQ(WordAt(pkt, 2), std::stoi(feed.substr(feed.find('/') + 1)));
    EXPECT_EQ(WordAt(pkt, 22), std::stoi(feed.substr(2)));
    // m still has the attributes from before the run, so the packed copy must not carry the sent
    // bit that the stored message gained.
    EXPECT_TRUE(Contains(pkt, PackedHead(m) + m.Text));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Routing, ::testing::ValuesIn(routing_cases::Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
