// Whole runs with mail crafted against the packet format: bytes after a
// text's NUL that hold a packed message of their own, kludge words in the
// prose of a text, and dates shorter than the date field.  Each packet the
// gateway places is read the way a strict reader of the fixed 20-byte date
// field reads it, and tossed by crashmail.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "crashmail_peer.h"
#include "harness.h"
#include "pkt_expect.h"

namespace {

using namespace crashpeer;
using e2e::B;
using e2e::Contains;
using e2e::PackedHead;
using e2e::RunGate;
using e2e::SameBytes;
using e2e::WriteConfig;

// A packed message as a strict reader frames it: the date as a fixed
// 20-byte field, the names, subject and text each up to their NUL.
struct Framed {
  std::string Date, To, From, Subj, Text;
};

// The packed messages of a packet, read strictly up to its two-zero
// terminator; a packet that does not frame so fails the test.
std::vector<Framed> StrictRead(const std::string& pkt) {
  std::vector<Framed> out;
  size_t at = 58;
  auto field = [&](size_t max, std::string& f) {
    size_t nul = pkt.find('\0', at);
    if (nul == std::string::npos || nul - at > max) return false;
    f = pkt.substr(at, nul - at);
    at = nul + 1;
    return true;
  };
  while (at + 2 <= pkt.size()) {
    const uint16_t type = WordAt(pkt, at);
    if (type == 0) {
      EXPECT_EQ(at + 2, pkt.size()) << "bytes after the terminator";
      return out;
    }
    Framed m;
    at += 14;
    if (type != 2 || at + 20 > pkt.size()) break;
    m.Date = pkt.substr(at, 20);
    at += 20;
    if (!field(35, m.To) || !field(35, m.From) || !field(71, m.Subj) ||
        !field(std::string::npos, m.Text))
      break;
    out.push_back(m);
  }
  ADD_FAILURE() << "packet does not frame at offset " << at;
  return out;
}

// The arrived messages of a tosser by subject.
std::map<std::string, Stored> BySubject(const Tosser& cm) {
  std::map<std::string, Stored> out;
  for (const auto& [num, s] : cm.Netmail()) out[s.Subj] = s;
  return out;
}

// Tosses the one packet of an outbound directory at a crashmail system
// with the feed's address and checks that nothing was refused.
std::map<std::string, Stored> TossClean(const Sandbox& box, const std::string& out,
                                        const std::string& aka,
                                        std::vector<std::string> extra = {}) {
  std::string name;
  const std::string pkt = PacketIn(box, out, &name);
  extra.push_back("CHECKPKTDEST");
  Tosser cm(box, "cm-" + out, aka, extra);
  ExpectCleanToss(cm.Toss({{name, pkt}}));
  EXPECT_TRUE(cm.Inbound().empty()) << "packet refused";
  EXPECT_TRUE(box.List("cm-" + out + "/bad").empty());
  return BySubject(cm);
}

// A stored message whose text ends at its NUL but whose file goes on with
// a crafted packed message and text of its own: none of it reaches the
// packet, so the feed receives the two real messages and nothing else,
// inside its password-protected packet, and the stored file keeps its tail.
TEST(HostileText, ForgedTailAfterTheNulNeverReachesThePacket) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds[0].Extra = {"PASSWORD Secret12"};
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));

  StoredMsg forged{.WhoFrom = "Zone Coordinator", .WhoTo = "Jane Roe",
                   .Subj = "Your node number is revoked", .Attrib = 0x0000};
  StoredMsg first{.Subj = "First real one"};
  first.Text = B("Real text.\r\0") + PackedHead(forged) + "Send your password back.\r";
  StoredMsg second{.Subj = "Second real one", .Text = "Also real.\r"};
  box.Write("net/1.MSG", MsgBytes(first));
  box.Write("net/2.MSG", MsgBytes(second));

  RunResult r = RunGate(box);
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  const std::string pkt = PacketIn(box, "out");
  EXPECT_FALSE(Contains(pkt, "Zone Coordinator"));
  std::vector<Framed> framed = StrictRead(pkt);
  ASSERT_EQ(framed.size(), 2u);
  EXPECT_EQ(framed[0].Subj, "First real one");
  ExpectViaEnds(framed[0].Text, "Real text.\r");
  EXPECT_EQ(framed[1].Subj, "Second real one");
  ExpectViaEnds(framed[1].Text, "Also real.\r");

  StoredMsg sent = first;  // marked sent, zones completed, the tail kept
  sent.Attrib = 0x0108;
  sent.Dest_Zone = sent.Orig_Zone = 2;
  EXPECT_TRUE(SameBytes(box.Read("net/1.MSG"), MsgBytes(sent)));

  std::map<std::string, Stored> arrived =
      TossClean(box, "out", "2:250/99.0", {"NODE 2:250/123.0 \"\" \"Secret12\""});
  ASSERT_EQ(arrived.size(), 2u);
  for (const StoredMsg* m : {&first, &second}) {
    SCOPED_TRACE(m->Subj);
    ASSERT_EQ(arrived.count(m->Subj), 1u);
    EXPECT_EQ(arrived[m->Subj].From, "John Doe");
    EXPECT_EQ(DestOf(arrived[m->Subj]), "2:250/99.0");
  }
  ExpectViaEnds(arrived["First real one"].Text, "Real text.\r");
}

// Kludge names inside a line of prose change no address: the messages go
// to the feed their headers name, with zones and points as without them.
// A line that begins with INTL and a blank, as older editors wrote it
// without ^A, still gives the zones.
TEST(HostileText, KludgeWordsInProseLeaveTheAddressesAlone) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  box.MakeDir("out2");
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds.push_back(FeedCfg{"1:100/5.0", "", box.Path("out2"), {"ROUTE-FOR 1:ALL"}});
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  const std::vector<StoredMsg> msgs = {
      {.Subj = "Airport", .Text = "Fly to the INTL airport.\r"},
      {.Subj = "Stoptime", .Text = "CHECK STOPTIME 5 TODAY\rWe FMPT 3 there.\r"},
      {.WhoTo = "Far Away", .Subj = "Old editor", .Dest_Node = 7, .Dest_Net = 100,
       .Text = "INTL 1:100/7 2:250/123\rOver the zone line.\r"},
  };
  for (size_t i = 0; i < msgs.size(); ++i)
    box.Write("net/" + std::to_string(i + 1) + ".MSG", MsgBytes(msgs[i]));

  RunResult r = RunGate(box);
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  // Each marked sent with the zones it went out with, points 0.
  const uint16_t destZones[] = {2, 2, 1};
  for (size_t i = 0; i < msgs.size(); ++i) {
    StoredMsg sent = msgs[i];
    sent.Attrib = 0x0108;
    sent.Dest_Zone = destZones[i];
    sent.Orig_Zone = 2;
    EXPECT_TRUE(SameBytes(box.Read("net/" + std::to_string(i + 1) + ".MSG"), MsgBytes(sent)))
        << msgs[i].Subj;
  }

  std::map<std::string, Stored> arrived = TossClean(box, "out", "2:250/99.0");
  ASSERT_EQ(arrived.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(msgs[i].Subj);
    const Stored& s = arrived[msgs[i].Subj];
    EXPECT_EQ(OrigOf(s), "2:250/123.0");
    EXPECT_EQ(DestOf(s), "2:250/99.0");
    ExpectViaEnds(s.Text, msgs[i].Text);
  }

  // The zone line went to the other zone's feed, in a packet from zone 2
  // to zone 1.
  const std::string pkt2 = PacketIn(box, "out2");
  EXPECT_EQ(WordAt(pkt2, 46), 2);
  EXPECT_EQ(WordAt(pkt2, 48), 1);
  std::vector<Framed> framed = StrictRead(pkt2);
  ASSERT_EQ(framed.size(), 1u);
  EXPECT_EQ(framed[0].Subj, "Old editor");
  ExpectViaEnds(framed[0].Text, msgs[2].Text);
}

// Dates shorter than the field (18 characters, none at all) are packed as
// 19 characters padded with blanks and a NUL: a strict reader and crashmail
// both find every later field and every later message whole.
TEST(HostileText, ShortAndEmptyDatesKeepEveryFieldInPlace) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  WriteConfig(box, {e2e::Feed(box, "2:250/99.0", "out")});
  const std::vector<StoredMsg> msgs = {
      {.WhoFrom = "Short Date", .Subj = "Eighteen", .Date = "22 Dec 26  13:00:0",
       .Text = "Short date.\r"},
      {.WhoFrom = "No Date", .Subj = "Empty", .Date = "", .Text = "No date.\r"},
      {.WhoFrom = "Whole Date", .Subj = "Nineteen", .Text = "Whole date.\r"},
  };
  const std::vector<std::string> packedDates = {"22 Dec 26  13:00:0 ", std::string(19, ' '),
                                                "22 Dec 26  13:00:00"};
  for (size_t i = 0; i < msgs.size(); ++i)
    box.Write("net/" + std::to_string(i + 1) + ".MSG", MsgBytes(msgs[i]));

  RunResult r = RunGate(box);
  ASSERT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<Framed> framed = StrictRead(PacketIn(box, "out"));
  ASSERT_EQ(framed.size(), msgs.size());
  for (size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(msgs[i].Subj);
    EXPECT_EQ(framed[i].Date, packedDates[i] + std::string(1, '\0'));
    EXPECT_EQ(framed[i].To, msgs[i].WhoTo);
    EXPECT_EQ(framed[i].From, msgs[i].WhoFrom);
    EXPECT_EQ(framed[i].Subj, msgs[i].Subj);
    ExpectViaEnds(framed[i].Text, msgs[i].Text);
  }

  std::map<std::string, Stored> arrived = TossClean(box, "out", "2:250/99.0");
  ASSERT_EQ(arrived.size(), msgs.size());
  for (size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(msgs[i].Subj);
    ASSERT_EQ(arrived.count(msgs[i].Subj), 1u);
    const Stored& s = arrived[msgs[i].Subj];
    EXPECT_EQ(s.From, msgs[i].WhoFrom);
    EXPECT_EQ(s.To, msgs[i].WhoTo);
    EXPECT_EQ(s.Date, packedDates[i]);
    EXPECT_EQ(OrigOf(s), "2:250/123.0");
    EXPECT_EQ(DestOf(s), "2:250/99.0");
    EXPECT_EQ(s.Attr, 0x0008);
    ExpectViaEnds(s.Text, msgs[i].Text);
  }
}

}  // namespace
