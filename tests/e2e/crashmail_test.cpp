// Whole runs against a real tosser: the packets the gateway places are
// tossed by crashmail into a *.msg netmail area, and netmail that crashmail
// wrote is taken as the gateway's input.
//
// What crashmail does with what it tosses, as observed on the installed
// binary and relied on below:
// - it stores the packed text byte for byte (CR, LF and the LF CR that ends
//   the gateway's Via line included) and adds no kludge of its own to
//   netmail it imports, so the stored text is the gateway's text exactly;
// - it keeps every attribute bit of the packed message except LOCAL, which
//   it clears, and it sets SENT;
// - zones come from the packet header (both the packet's origin zone when
//   the text has no INTL), points only from FMPT and TOPT;
// - with CHECKPKTDEST it tosses only packets addressed to its own address,
//   and a packet password is checked for a NODE that has one;
// - netmail it imports is marked sent, and its scan keeps its high-water
//   mark in 1.msg, a sent message with no text from "CrashMail II" to
//   0:0/0.0.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "crashmail_peer.h"
#include "harness.h"

namespace {

using namespace crashpeer;

std::string LongText() {
  std::string t;
  for (int i = 1; t.size() < 20000; ++i) {
    std::string l = "Line " + std::to_string(i) + " of a long netmail, to run past one buffer.\r";
    t += l;
  }
  t.resize(20000);
  t.back() = '\r';
  return t;
}

}  // namespace

// One gateway run feeding three systems: an uplink with a packet password
// that takes crash mail, a feed in another zone that takes its zone by a
// rule, and a point of this system; every placed packet is tossed by
// crashmail, configured as the feed's own system.
TEST(CrashmailToss, EveryExportedMessageArrivesIntact) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  const ConfigParts cfg = ThreeSystems(box, {"PASSWORD Secret12", "SEND_CRASH"}, {});
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));

  const std::string attach = box.Path("files/NOTES.TXT");
  ASSERT_LE(attach.size(), 71u) << "TMPDIR too long for a subject";
  struct Case {
    StoredMsg Msg;
    int Feed;                       // which system receives it
    std::string From, To, Subj;     // as the tosser stores them
    std::string Orig, Dest;         // zone:net/node.point as stored
    uint16_t Attr;                  // as stored
  };
  const std::vector<Case> cases = {
      {{.Subj = "Plain netmail", .Attrib = 0x0101, .Text = "Hello there.\rA second line.\r"},
       0, "John Doe", "Jane Roe", "Plain netmail", "2:250/123.0", "2:250/99.0", 0x0009},
      {{.Subj = "Crash netmail", .Attrib = 0x0103, .Text = "Urgent.\r"},
       0, "John Doe", "Jane Roe", "Crash netmail", "2:250/123.0", "2:250/99.0", 0x000B},
      {{.WhoFrom = "Maximilian Alexander Montgomery-Kent",
        .WhoTo = "Wilhelmina Josephine Abernathy-Smyth",
        .Subj = "A seventy-two character subject line, to see how a tosser stores it all!",
        .Text = "Long names.\r"},
       0, "Maximilian Alexander Montgomery-Ken", "Wilhelmina Josephine Abernathy-Smyt",
       "A seventy-two character subject line, to see how a tosser stores it all",
       "2:250/123.0", "2:250/99.0", 0x0008},
      {{.Subj = "Twenty kilobytes", .Attrib = 0x0001, .Text = LongText()},
       0, "John Doe", "Jane Roe", "Twenty kilobytes", "2:250/123.0", "2:250/99.0", 0x0009},
      {{.WhoFrom = "Pat Point", .Subj = "From a point", .Attrib = 0x0101,
        .Text = "\x01" "FMPT 5\rWritten on point 5.\r"},
       0, "Pat Point", "Jane Roe", "From a point", "2:250/123.5", "2:250/99.0", 0x0009},
      {{.WhoTo = "Far Away", .Subj = "Across zones", .Dest_Node = 7, .Dest_Net = 100,
        .Attrib = 0x0181, .Text = "\x01INTL 1:100/7 2:250/123\rOver the zone line.\r"},
       1, "John Doe", "Far Away", "Across zones", "2:250/123.0", "1:100/7.0", 0x0089},
      {{.WhoTo = "Point Seven", .Subj = attach, .Dest_Node = 123, .Attrib = 0x0111,
        .Text = "\x01TOPT 7\rYour notes.\r"},
       2, "John Doe", "Point Seven", attach, "2:250/123.0", "2:250/123.7", 0x0019},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    box.Write("net/" + std::to_string(i + 1) + ".MSG", MsgBytes(cases[i].Msg));

  RunResult r = box.Run({"-P" + box.Path("cfg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_FALSE(box.Exists("net/6.MSG")) << "kill-sent message kept";
  EXPECT_EQ(box.Read("out3/NOTES.TXT"), "notes for the point\n");

  for (int feed = 0; feed < 3; ++feed) {
    SCOPED_TRACE("feed " + ThreeAkas[feed]);
    std::string pktName;
    const std::string pkt = PacketIn(box, ThreeOuts[feed], &pktName);
    std::vector<std::string> extra = {"CHECKPKTDEST"};
    // The uplink knows this system with the packet password, so it checks it.
    if (feed == 0) extra.push_back("NODE 2:250/123.0 \"\" \"Secret12\"");
    Tosser cm(box, "cm" + std::to_string(feed), ThreeAkas[feed], extra);
    if (feed == 0) {
      // The same packet with another password is refused: the check is live.
      std::string wrong = pkt;
      wrong[33] = '3';
      std::string log = cm.Toss({{"00000001.pkt", wrong}});
      EXPECT_NE(log.find("Wrong password"), std::string::npos) << log;
      EXPECT_EQ(cm.Inbound(), std::vector<std::string>{"00000001.pkt.bad"});
      ::unlink(box.Path("cm0/inb/00000001.pkt.bad").c_str());
    }
    ExpectCleanToss(cm.Toss({{pktName, pkt}}));
    EXPECT_TRUE(cm.Inbound().empty());
    EXPECT_TRUE(box.List("cm" + std::to_string(feed) + "/bad").empty());

    std::map<std::string, Stored> bySubj;
    for (const auto& [num, s] : cm.Netmail()) bySubj[s.Subj] = s;
    size_t expected = 0;
    for (const Case& c : cases) {
      if (c.Feed != feed) continue;
      ++expected;
      SCOPED_TRACE(c.Subj);
      ASSERT_EQ(bySubj.count(c.Subj), 1u);
      const Stored& s = bySubj[c.Subj];
      EXPECT_EQ(s.From, c.From);
      EXPECT_EQ(s.To, c.To);
      EXPECT_EQ(s.Date, c.Msg.Date);
      EXPECT_EQ(OrigOf(s), c.Orig);
      EXPECT_EQ(DestOf(s), c.Dest);
      EXPECT_EQ(s.Attr, c.Attr);
      ExpectViaEnds(s.Text, c.Msg.Text);
    }
    EXPECT_EQ(bySubj.size(), expected);
  }
}

// Netmail that crashmail wrote (crashwrite packets tossed into the gateway's
// netmail folder: lower-case N.msg, FMPT/TOPT/INTL/MSGID kludges, zones and
// points in the header, its high-water mark in 1.msg) is exported through a
// feed that routes everything, and the placed packet tosses cleanly at the
// uplink, each message arriving as crashmail first stored it.
TEST(CrashmailToss, NetmailWrittenByCrashmailIsExported) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  box.MakeDir("files");
  box.Write("files/report.txt", "the report\n");
  box.Write("files/body.txt", "Hello uplink.\nSecond line.\n");
  const std::string attach = box.Path("files/report.txt");
  ASSERT_LE(attach.size(), 71u) << "TMPDIR too long for a subject";

  struct Case {
    std::string FromName, FromAddr, ToName, ToAddr, Subj;
    bool FileAttach;
    uint16_t Attr;  // as crashmail stores it, both times
  };
  const std::vector<Case> cases = {
      {"Pat Point", "2:250/123.5", "Uplink Sysop", "2:250/99.0", "From our point", false, 0x0009},
      {"Pat Example", "2:250/123.0", "Point Seven", "2:250/99.7", "To a point of the uplink",
       false, 0x0009},
      {"Pat Example", "2:250/123.0", "Far Away", "1:100/7.0", "Across zones", false, 0x0009},
      {"Pat Example", "2:250/123.0", "Uplink Sysop", "2:250/99.0", attach, true, 0x0019},
  };
  std::vector<std::pair<std::string, std::string>> packets;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string dir = "cw" + std::to_string(i);
    box.MakeDir(dir);
    LaunchOptions write;
    write.Program = "crashwrite";
    write.Args = {"DIR",    box.Path(dir), "FROMNAME", c.FromName, "FROMADDR",
                  c.FromAddr, "TONAME", c.ToName,   "TOADDR",   c.ToAddr,
                  "SUBJECT", c.Subj,   "TEXT",     box.Path("files/body.txt")};
    if (c.FileAttach) write.Args.push_back("FILEATTACH");
    write.Cwd = box.Path();
    write.MergeErrors = true;
    RunResult r = Launch(write);
    ASSERT_EQ(r.ExitCode, 0) << "crashwrite for " << c.Subj << ":\n" << r.Console;
    std::vector<std::string> made = box.List(dir);
    ASSERT_EQ(made.size(), 1u) << "crashwrite for " << c.Subj;
    // crashwrite names packets by the clock: give each its own inbound name.
    packets.push_back({"0000000" + std::to_string(i + 1) + ".pkt", box.Read(dir + "/" + made[0])});
  }

  // This system's crashmail tosses them into the gateway's netmail folder.
  Tosser local(box, "cmlocal", "2:250/123.0", {}, box.Path("net"));
  ExpectCleanToss(local.Toss(packets));
  local.Scan();
  std::map<std::string, Stored> stored;  // by subject
  for (const auto& [num, s] : local.Netmail()) stored[s.Subj] = s;
  ASSERT_EQ(stored.size(), cases.size());
  ASSERT_TRUE(box.Exists("net/1.msg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Subj);
    ASSERT_EQ(stored.count(c.Subj), 1u);
    const Stored& s = stored[c.Subj];
    EXPECT_EQ(OrigOf(s), c.FromAddr);
    EXPECT_EQ(DestOf(s), c.ToAddr);
    EXPECT_EQ(s.Attr, c.Attr);
    EXPECT_NE(s.Text.find("\x01INTL "), std::string::npos);
    EXPECT_NE(s.Text.find("\x01MSGID: "), std::string::npos);
  }

  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds[0].Extra = {"ROUTE-FOR ALL"};
  // Tossed mail came from elsewhere (no LOCAL bit): its attached file is
  // sent on because it lies in the FTP inbound directory.
  cfg.FtpIn = box.Path("files");
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  std::map<std::string, std::string> before;
  for (const std::string& n : box.List("net")) before[n] = box.Read("net/" + n);
  ASSERT_EQ(before.size(), cases.size() + 1);

  // crashmail marks what it imports as sent, so nothing is exported yet.
  RunResult idle = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(idle.ExitCode, 2) << idle.Console;
  EXPECT_TRUE(box.List("out").empty());
  for (const auto& [n, bytes] : before) EXPECT_EQ(box.Read("net/" + n), bytes) << n;

  // Queued again by clearing SENT, as a mail editor does to resend: the
  // gateway exports every message; 1.msg (sent, no text) stays as it is.
  for (const auto& [n, bytes] : before) {
    if (n == "1.msg") continue;
    std::string b = bytes;
    b[186] = static_cast<char>(b[186] & ~0x08);
    box.Write("net/" + n, b);
  }
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  // Marked sent, the header rewritten byte for byte as crashmail left it
  // (its completed zones and points agree with the kludges).
  for (const auto& [n, bytes] : before) EXPECT_EQ(box.Read("net/" + n), bytes) << n;
  EXPECT_EQ(box.Read("out/report.txt"), "the report\n");

  std::string pktName;
  const std::string pkt = PacketIn(box, "out", &pktName);
  Tosser uplink(box, "cmup", "2:250/99.0", {"CHECKPKTDEST"});
  ExpectCleanToss(uplink.Toss({{pktName, pkt}}));
  EXPECT_TRUE(uplink.Inbound().empty());
  EXPECT_TRUE(box.List("cmup/bad").empty());
  std::map<std::string, Stored> arrived;
  for (const auto& [num, s] : uplink.Netmail()) arrived[s.Subj] = s;
  EXPECT_EQ(arrived.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Subj);
    ASSERT_EQ(arrived.count(c.Subj), 1u);
    const Stored& a = arrived[c.Subj];
    const Stored& s = stored[c.Subj];
    EXPECT_EQ(a.From, c.FromName);
    EXPECT_EQ(a.To, c.ToName);
    EXPECT_EQ(a.Date, s.Date);
    EXPECT_EQ(OrigOf(a), c.FromAddr);
    EXPECT_EQ(DestOf(a), c.ToAddr);
    EXPECT_EQ(a.Attr, c.Attr);
    ExpectViaEnds(a.Text, s.Text);
  }
}
