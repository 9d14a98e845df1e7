// nmgate --route: for every case of the routing table, the feed it names
// for a plain message is the feed a real run then sends that message to,
// and for a plain case it is the table's answer with the table's rule.
#include <gtest/gtest.h>

#include "../routing_cases.h"
#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;
using routing_cases::RouteCase;
using routing_cases::Stay;

namespace {

// The feed number of an answer line "ADDR -> feed #N ...", 0 for "no feed".
int AnsweredFeed(const std::string& line) {
  // The searched text is 10 characters long, so at + 10 is the first digit of the number.
  // std::stoi stops at the first character that is no digit: "-> feed #1 2:250/99.0" gives 1.
  const size_t at = line.find(" -> feed #");
  if (at == std::string::npos) return 0;
  return std::stoi(line.substr(at + 10));
}

class RouteQuery : public ::testing::TestWithParam<RouteCase> {};

// The query comes first and the message is written only afterwards, so the answer rests on the
// configuration and the address alone. The run that follows reads the same configuration, which
// makes the two results comparable.
TEST_P(RouteQuery, NamesTheFeedARunSendsAPlainMessageTo) {
  const RouteCase& c = GetParam();
  Sandbox box;
  std::string text = "SYSOP Pat Example\nADDRESS 2:250/123.0\nLOGFILE " + box.Path("cfg/gate.log") +
                     "\nNETDIR " + box.Path("net") + "\nFTPIN " + box.Path("cwd") + "\n";
  // The callback makes a separate directory for each feed number it is asked for. The number in
  // the directory's name later tells which feed got the packet.
  text += routing_cases::FeedBlocks(c.Feeds, [&box](int n) {
    box.MakeDir("out" + std::to_string(n));
    return box.Path("out" + std::to_string(n));
  });
  box.Write("cfg/NMGATE.CFG", text);
  // The point is written even when it is 0, because the answer repeats the address in full form
  // and is matched by this exact prefix. Net 5020, node 1042, point 0 becomes 2:5020/1042.0.
  const std::string addr = "2:" + std::to_string(c.DestNet) + "/" + std::to_string(c.DestNode) +
                           "." + std::to_string(c.DestPoint);

  RunResult q = box.Run({"-P", box.Path("cfg"), "--route", addr});
  EXPECT_EQ(q.ExitCode, 0) << q.Console;
  const std::vector<std::string> lines = ConsoleLines(q.Console);
  ASSERT_FALSE(lines.empty());
  const std::string answer = lines.back();
  ASSERT_EQ(answer.rfind(addr + " -> ", 0), 0u) << q.Console;
  const int feed = AnsweredFeed(answer);
  // A query must not create the log, although LOGFILE names one. This has to be checked before the
  // real run below.
  EXPECT_FALSE(box.Exists("cfg/gate.log"));
  // Cases that are not plain skip the table's answer and are held only to the agreement with the
  // run.
  if (routing_cases::Plain(c)) {
    EXPECT_EQ(feed, c.Feed) << answer;
    if (c.Feed) {
      // Comparing the two truth values checks both directions: a case with a negative Rule fails
      // if the answer does name a ROUTE-FOR.
      EXPECT_EQ(Contains(answer, " by ROUTE-FOR "), c.Rule >= 0) << answer;
    }
    if (c.Why == Stay::Except) {
      EXPECT_TRUE(Contains(answer, "withheld by EXCEPT")) << answer;
    }
  }

  // A plain message to that address, and the run that sends it.
  StoredMsg m;
  // The case's Attrib and Flags are left out on purpose: the query knows only an address, so the
  // message may carry nothing else that could sway the choice.
  m.Dest_Net = c.DestNet;
  m.Dest_Node = c.DestNode;
  m.Text = c.DestPoint ? "\001TOPT " + std::to_string(c.DestPoint) + "\rBody.\r" : "Body.\r";
  box.Write("net/1.MSG", MsgBytes(m));
  RunResult r = RunGate(box);
  int sentTo = 0;
  // A case need not have all of these feeds, so Exists is asked before the directory is listed.
  // With no packet anywhere sentTo stays 0, the value AnsweredFeed gives for "no feed".
  for (int n : {1, 2, 3, 9})
    if (box.Exists("out" + std::to_string(n)) && !box.List("out" + std::to_string(n)).empty())
      sentTo = n;
  EXPECT_EQ(sentTo, feed) << answer << "\n" << r.Console;
  EXPECT_EQ(r.ExitCode, feed ? 0 : 2) << r.Console;
}

INSTANTIATE_TEST_SUITE_P(Table, RouteQuery, ::testing::ValuesIn(routing_cases::Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RouteQuery, AddressFormsAndRefusals) {
  Sandbox box;
  WriteConfig(box, {Feed(box, "2:250/99.0", "out", {"ROUTE-FOR 2:5020/ALL"})});
  // Good and bad addresses share one call: each gets its own line in the order given, and the
  // refused ones turn the exit code to 1 without stopping the others. A missing zone becomes 2 and
  // a missing point 0; 70000 does not fit a 16-bit node number.
  RunResult r = box.Run({"-P" + box.Path("cfg"), "--route", "2:5020/1042.3", "5020/1042",
                         "5020/1042.3", "250/99", "1:1/1", "5020", "2:x/1", "2:1/70000"});
  EXPECT_EQ(r.ExitCode, 1);
  // The leading :: is needed: e2e has a kStart of its own, a time string, and the bare name would
  // be ambiguous here. This one is the harness's list of opening console lines.
  std::vector<std::string> want = ::kStart;
  for (const char* l : {
           "2:5020/1042.3 -> feed #1 2:250/99.0 by ROUTE-FOR 2:5020/*.* (line 10)",
           "2:5020/1042.0 -> feed #1 2:250/99.0 by ROUTE-FOR 2:5020/*.* (line 10)",
           "2:5020/1042.3 -> feed #1 2:250/99.0 by ROUTE-FOR 2:5020/*.* (line 10)",
           "2:250/99.0 -> feed #1 2:250/99.0, addressed to it",
           "1:1/1.0 -> no feed: no feed takes the address",
           "? Not an address: 5020 (zone:net/node.point, or net/node.point in zone 2)",
           "? Not an address: 2:x/1 (zone:net/node.point, or net/node.point in zone 2)",
           "? Not an address: 2:1/70000 (zone:net/node.point, or net/node.point in zone 2)",
       })
    want.push_back(l);
  EXPECT_EQ(ConsoleLines(r.Console), want);
  EXPECT_EQ(box.List("cfg"), std::vector<std::string>{"NMGATE.CFG"});
  EXPECT_TRUE(box.List("cwd").empty());
}

}  // namespace
