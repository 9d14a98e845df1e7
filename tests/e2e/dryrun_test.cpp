// nmgate --dry-run on whole systems: it changes no byte of anything under
// the system, and what it says of each message is what a real run then
// does to it, by the run's log, its packets and the folder.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "pkt_expect.h"
#include "tree_snapshot.h"

using namespace e2e;

namespace {

// What the dry run said of one message.
struct Prediction {
  int Feed = 0;          // 0: it stays
  std::string FeedAddr;  // the feed's address
  bool Killed = false, Arcmail = false;
  std::vector<std::string> Targets;  // where its files would be placed
};

// The default system with an FTP inbound directory "in" of its own.
ConfigParts WithInbound(Sandbox& box) {
  box.MakeDir("in");
  ConfigParts cfg = DefaultConfig(box);
  cfg.FtpIn = box.Path("in");
  return cfg;
}

// What the dry run said of each message, by message number.
std::map<int, Prediction> ParseDryRun(const std::string& console) {
  std::map<int, Prediction> out;
  static const std::regex line(R"(^Msg# *(\d+) from .* @ \S+ to .* @ \S+: (.*)$)");
  static const std::regex feed(
      R"(^(exported to|ARCmail notice, files only, for) feed #(\d+) (\S+?),? )");
  for (const std::string& l : ConsoleLines(console)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    Prediction p;
    const std::string what = m[2];
    std::smatch f;
    if (std::regex_search(what, f, feed)) {
      p.Feed = std::stoi(f[2]);
      p.FeedAddr = f[3];
      p.Arcmail = what.rfind("ARCmail", 0) == 0;
      p.Killed = Contains(what, "; killed");
      const size_t files = what.find("; files: ");
      if (files != std::string::npos) {
        static const std::regex target(R"( to (\S+))");
        const std::string list = what.substr(files);
        for (std::sregex_iterator t(list.begin(), list.end(), target), end; t != end; ++t)
          p.Targets.push_back((*t)[1]);
      }
    }
    out[std::stoi(m[1])] = p;
  }
  return out;
}

// The run's two log lines of message n ("Message #n ..." and its names), or
// nothing when the run did not export it.
std::vector<std::string> RunLines(const std::vector<std::string>& log, int n) {
  const std::regex head("^Message # *" + std::to_string(n) + " .*");
  for (size_t i = 0; i + 1 < log.size(); ++i)
    if (std::regex_match(log[i], head)) return {log[i], log[i + 1]};
  return {};
}

// The feed that carried an exported message, by its log lines: the via
// address of a routed message, otherwise its destination.
std::string CarriedBy(const std::vector<std::string>& lines) {
  static const std::regex via(R"(\(via: (\S+)\)$)");
  std::smatch m;
  if (std::regex_search(lines[1], m, via)) return m[1];
  const size_t arrow = lines[0].find(" \x10 ");
  return lines[0].substr(arrow + 3, lines[0].find(" : ") - arrow - 3);
}

// The packets placed in a directory, joined.
std::string Packets(const std::string& dir) {
  std::string all;
  for (const auto& [rel, entry] : TreeSnapshot(dir))
    if (rel.size() > 4 && rel.substr(rel.size() - 4) == ".PKT") all += entry;
  return all;
}

// Runs the dry run, then the real run, on the system whose current
// directory is cwd (netmail in netDir, feeds' outbounds by address) and
// holds each prediction against what the run did.
void ExpectThePredictionsHold(const Sandbox& box, const std::vector<std::string>& args,
                              const std::string& cwdRel, const std::string& netDir,
                              const std::map<std::string, std::string>& outbound,
                              size_t wantMessages, std::string* dryConsole = nullptr) {
  const auto before = TreeSnapshot(box.Path());
  std::vector<std::string> dryArgs = args;
  dryArgs.push_back("--dry-run");
  RunResult dry = box.Run(dryArgs, cwdRel);
  ASSERT_EQ(dry.ExitCode, 0) << dry.Console;
  EXPECT_TRUE(TreeSnapshot(box.Path()) == before) << "the dry run changed the system";
  const std::map<int, Prediction> said = ParseDryRun(dry.Console);
  if (dryConsole) *dryConsole = dry.Console;
  ASSERT_EQ(said.size(), wantMessages) << dry.Console;

  std::map<int, std::string> stored;
  for (const auto& [n, p] : said) stored[n] = box.Read(netDir + "/" + std::to_string(n) + ".MSG");
  RunResult run = box.Run(args, cwdRel);
  ASSERT_TRUE(run.ExitCode == 0 || run.ExitCode == 2) << run.Console;
  std::string logText;
  for (const auto& [rel, entry] : TreeSnapshot(box.Path()))
    if (rel.size() > 4 && rel.substr(rel.size() - 4) == ".log")
      logText += entry.substr(entry.find(' ', 2) + 1);
  const std::vector<std::string> log = LogTexts(logText);

  for (const auto& [n, p] : said) {
    SCOPED_TRACE("message " + std::to_string(n));
    const std::vector<std::string> lines = RunLines(log, n);
    const std::string path = netDir + "/" + std::to_string(n) + ".MSG";
    if (p.Feed == 0) {
      EXPECT_TRUE(lines.empty()) << lines[0];
      EXPECT_TRUE(box.Read(path) == stored[n]) << "a message that stays was changed";
      continue;
    }
    ASSERT_EQ(lines.size(), 2u) << "the run did not export it\n" << run.Console;
    EXPECT_EQ(CarriedBy(lines), p.FeedAddr) << lines[0] << " / " << lines[1];
    EXPECT_EQ(Contains(lines[0], ": KILLED"), p.Killed) << lines[0];
    EXPECT_EQ(box.Exists(path), !p.Killed);
    if (!p.Killed) {
      EXPECT_EQ(WordAt(box.Read(path), 186) & 0x0008, 0x0008);
    }
    const std::string to = stored[n].substr(36, stored[n].find('\0', 36) - 36);
    if (!p.Arcmail) {
      EXPECT_TRUE(Contains(Packets(box.Path(outbound.at(p.FeedAddr))), to)) << to;
    }
    for (const std::string& t : p.Targets)
      EXPECT_TRUE(box.Exists(t[0] == '/' ? t.substr(box.Path().size() + 1) : cwdRel + "/" + t))
          << t;
  }
}

TEST(DryRun, TheExampleSystem) {
  Sandbox box;
  CopyExample(box.Path("cwd"));
  ExpectThePredictionsHold(
      box, {"-P", "."}, "cwd", "cwd/netmail",
      {{"2:250/99.0", "cwd/outbound/hub"}, {"2:250/10.0", "cwd/outbound/uplink"}}, 12);
}

// A system with three feeds and a message for every reason.
TEST(DryRun, EveryReasonAMessageStaysOrGoes) {
  Sandbox box;
  for (const char* d : {"in", "out1", "out2", "out3", "files"}) box.MakeDir(d);
  for (const char* f : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) box.Write(std::string("files/") + f, f);
  box.Write("in/E.ZIP", "from the inbound");
  ConfigParts cfg = DefaultConfig(box);
  cfg.FtpIn = box.Path("in");
  cfg.Feeds = {Feed(box, "2:250/99.0", "out1", {"ROUTE-FOR 2:ALL EXCEPT 2:250/ALL", "SEND_CRASH"}),
               Feed(box, "2:250/10.0", "out2", {"ROUTE-FOR 2:250/10.-1", "IGNORE_DIR"}),
               Feed(box, "2:250/88.0", "out3")};
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  struct M {
    uint16_t Zone, Net, Node, Point, Attrib;
    const char* Flags;
    const char* Files;  // names under files/, "" for none
  } msgs[] = {
      {0, 250, 99, 0, 0x0100, "", ""},          // direct
      {0, 251, 7, 0, 0x0100, "", ""},           // routed
      {0, 253, 12, 0, 0x0180, "", ""},          // routed, kill-sent
      {0, 250, 99, 0, 0x0108, "", ""},          // already sent
      {1, 100, 5, 0, 0x0100, "", ""},           // no feed takes zone 1
      {0, 250, 5, 0, 0x0100, "", ""},           // withheld by the except of feed 1
      {0, 250, 99, 0, 0x0100, "LOK", ""},       // locked
      {0, 250, 88, 0, 0x0102, "", ""},          // crash, feed 3 has no SEND_CRASH
      {0, 250, 10, 0, 0x0100, "DIR", ""},       // DIR, feed 2 ignores it
      {0, 250, 99, 0, 0x0100, "IMM", ""},       // IMM without SEND_IMM
      {0, 251, 9, 0, 0x0110, "", "A.ZIP"},      // a file attach that would need routing
      {0, 250, 88, 0, 0x0110, "", "GONE.ZIP"},  // its file is missing
      {0, 250, 10, 0, 0x0110, "KFS", "A.ZIP"},  // copied, then deleted
      {0, 250, 10, 0, 0x0110, "", "B.ZIP"},     // copied
      {0, 250, 10, 0, 0x0110, "", "B.ZIP"},     // in the outbound already by then
      {0, 250, 88, 0, 0x0110, "", "A.ZIP"},     // deleted by then
      {0, 250, 10, 4, 0x0100, "", ""},          // a point, routed to feed 2
      {0, 250, 99, 0, 0x0190, "", "C.ZIP"},     // an ARCmail notice
      {0, 250, 99, 0, 0x0102, "DIR", ""},       // crash and DIR, feed 1 takes both
      {0, 250, 10, 0, 0x0010, "", "D.ZIP"},     // from elsewhere, outside the inbound: refused
      {0, 250, 10, 0, 0x0110, "", "../cfg/NMGATE.CFG"},  // the gateway's own file: refused
      {0, 250, 10, 0, 0x0010, "", "../in/E.ZIP"},        // from elsewhere, in the inbound
  };
  int n = 0;
  for (const M& d : msgs) {
    StoredMsg m;
    ++n;
    m.WhoTo = "Reader " + std::to_string(n);
    if (n == 18) m.WhoFrom = "ARCmail";
    m.Dest_Zone = d.Zone;
    m.Dest_Net = d.Net;
    m.Dest_Node = d.Node;
    m.Attrib = d.Attrib;
    if (*d.Files) m.Subj = box.Path(std::string("files/") + d.Files);
    m.Text = "";
    if (d.Zone)
      m.Text += "\001INTL " + std::to_string(d.Zone) + ":" + std::to_string(d.Net) + "/" +
                std::to_string(d.Node) + " 2:250/123\r";
    if (*d.Flags) m.Text += std::string("\001FLAGS ") + d.Flags + "\r";
    if (d.Point) m.Text += "\001TOPT " + std::to_string(d.Point) + "\r";
    m.Text += "Body of message " + std::to_string(n) + ".\r";
    box.Write("net/" + std::to_string(n) + ".MSG", MsgBytes(m));
  }
  std::string dry;
  ExpectThePredictionsHold(box, {"-P" + box.Path("cfg")}, "cwd", "net",
                           {{"2:250/99.0", "out1"}, {"2:250/10.0", "out2"}, {"2:250/88.0", "out3"}},
                           22, &dry);
  // The guard's refusals in the dry run's words.
  EXPECT_TRUE(Contains(dry, "to Reader 20 @ 2:250/10.0: stays: attached file " +
                                box.Path("files/D.ZIP") +
                                " is refused: a message from elsewhere names a file outside "
                                "every FTP inbound directory;"))
      << dry;
  EXPECT_TRUE(Contains(dry, "to Reader 21 @ 2:250/10.0: stays: attached file " +
                                box.Path("files/../cfg/NMGATE.CFG") +
                                " is refused: it is one of the gateway's own files;"))
      << dry;
  EXPECT_TRUE(Contains(dry, "to Reader 22 @ 2:250/10.0: exported to feed #2")) << dry;
}

TEST(DryRun, SaysWhyEachMessageStays) {
  Sandbox box;
  ConfigParts cfg = WithInbound(box);
  cfg.Feeds[0].Extra = {"ROUTE-FOR 2:251/ALL EXCEPT 2:251/5", "IGNORE_DIR"};
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  struct M {
    uint16_t Net, Node, Attrib;
    const char* Flags;
  } msgs[] = {{250, 99, 0x0108, ""},    {250, 77, 0x0100, ""}, {251, 5, 0x0100, ""},
              {250, 99, 0x0100, "LOK"}, {250, 99, 0x0102, ""}, {250, 99, 0x0100, "DIR"},
              {250, 99, 0x0100, "IMM"}, {251, 6, 0x0110, ""},  {250, 99, 0x0110, ""}};
  int n = 0;
  for (const M& d : msgs) {
    StoredMsg m;
    m.Dest_Net = d.Net;
    m.Dest_Node = d.Node;
    m.Attrib = d.Attrib;
    if (d.Attrib & 0x0010) m.Subj = "/nowhere/X.ZIP";
    m.Text = *d.Flags ? std::string("\001FLAGS ") + d.Flags + "\rBody.\r" : "Body.\r";
    box.Write("net/" + std::to_string(++n) + ".MSG", MsgBytes(m));
  }
  RunResult r = box.Run({"-P" + box.Path("cfg"), "--dry-run"});
  EXPECT_EQ(r.ExitCode, 0);
  std::vector<std::string> got;
  for (const std::string& l : ConsoleLines(r.Console))
    if (l.rfind("Msg#", 0) == 0) got.push_back(l.substr(l.find(": ") + 2));
  const std::string feed = "feed #1 2:250/99.0";
  EXPECT_EQ(
      got, (std::vector<std::string>{
               "stays: already sent",
               "stays: no feed takes the address",
               "stays: withheld by EXCEPT 2:251/5.0 of " + feed + ", and no later feed takes it",
               "stays: LOK: locked",
               "stays: CRASH, and " + feed + " has no SEND_CRASH",
               "stays: DIR, and " + feed + " has IGNORE_DIR",
               "stays: IMM, and " + feed + " has no SEND_IMM",
               "stays: a file attach that would need routing (" + feed + " by ROUTE-FOR 2:251/*.*)",
               "stays: attached file /nowhere/X.ZIP is missing; the message is for " + feed +
                   ", addressed to it",
           }));
  EXPECT_EQ(ConsoleLines(r.Console).back(),
            "Dry run: 9 messages read; 0 would be exported (0 marked sent, 0 killed), 9 stay.");
}

TEST(DryRun, AnOutboundThatCannotTakeThePacketIsNamed) {
  Sandbox box;
  ConfigParts cfg = WithInbound(box);
  cfg.Feeds[0].FtpOut = box.Path("gone");
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  RunResult dry = box.Run({"-P" + box.Path("cfg"), "--dry-run"});
  EXPECT_EQ(dry.ExitCode, 0);
  EXPECT_TRUE(Contains(dry.Console, At(box, "? A run would end with 255 after marking these "
                                            "messages: FTPOUT \"@/gone\" of feed #1 2:250/99.0 "
                                            "is missing.")))
      << dry.Console;
  EXPECT_FALSE(box.Exists("cfg/gate.log"));
  // And so it does.
  EXPECT_EQ(RunGate(box).ExitCode, 255);
}

TEST(DryRun, ALeftoverTemporaryPacketStopsItWhereItStopsTheRun) {
  Sandbox box;
  ConfigParts cfg = WithInbound(box);
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  StoredMsg elsewhere;  // no feed takes it: read before the stop
  elsewhere.Dest_Net = 1;
  box.Write("net/1.MSG", MsgBytes(elsewhere));
  box.Write("net/2.MSG", MsgBytes(StoredMsg{}));
  box.Write("net/3.MSG", MsgBytes(StoredMsg{}));
  box.Write("cwd/00206Y.02R", "left from an earlier run");
  RunResult dry = box.Run({"-P" + box.Path("cfg"), "--dry-run"});
  EXPECT_EQ(dry.ExitCode, 0);
  std::vector<std::string> got;
  for (const std::string& l : ConsoleLines(dry.Console))
    if (l.rfind("Msg#", 0) == 0) got.push_back(l.substr(l.find(": ") + 2));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "stays: no feed takes the address",
                     "a run stops here with 253: an old temporary packet 00206Y.02R is in the "
                     "current directory; move it first"}));
  EXPECT_TRUE(Contains(dry.Console, "The run would stop with 253."));
  EXPECT_EQ(RunGate(box).ExitCode, 253);
}

TEST(DryRun, AFolderThatCannotBeReadIsNamed) {
  Sandbox box;
  ConfigParts cfg = WithInbound(box);
  cfg.NetDir = box.Path("nowhere");
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  RunResult dry = box.Run({"-P" + box.Path("cfg"), "--dry-run"});
  EXPECT_EQ(dry.ExitCode, 0);
  EXPECT_TRUE(Contains(dry.Console, At(box, "? A run would stop with 254: the netmail folder "
                                            "\"@/nowhere\" cannot be read (No such file or "
                                            "directory).")))
      << dry.Console;
  EXPECT_FALSE(box.Exists("cfg/gate.log"));
  EXPECT_EQ(RunGate(box).ExitCode, 254);
}

}  // namespace
