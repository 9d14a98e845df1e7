// The configuration reader: settings, feed blocks, required items and the
// values it refuses.
#include "config/readconfig.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdlib.h>
#include <string>
#include <vector>

#include "config/settings.h"
#include "misc/options.h"
#include "platform/fault.h"

namespace {

// A text with the NUL bytes of a literal kept.
template <size_t N>
std::string Lit(const char (&s)[N]) {
  // N counts the zero byte that ends the literal, so N - 1 drops that one and keeps those inside.
  // Building the string from a plain pointer would stop at the first NUL.
  return std::string(s, N - 1);
}

// The configuration read last, and the options it was read with.
Config C;
// Set by the file tests before ReadFile. Read takes its text from memory and does not use it.
RunOptions O;

void ResetSettings() {
  C = {};
  O = RunOptions{};
}

// Reads a configuration text; the exit code it stopped with, 0 if none.
int Read(const std::string& text) {
  // Clearing first means that a text which stops the reader leaves an empty configuration, not the
  // one of the case before.
  ResetSettings();
  try {
    C = ReadConfigText(text, "/etc/nmgate/NMGATE.CFG");
  } catch (const RunStop& stop) {
    return stop.Code;
  }
  return 0;
}

// Holds each global item the reader insists on. Tests append a second line for the same item, and
// the later line wins.
const std::string kGlobals =
    "SYSOP Pat Example\n"
    "ADDRESS 2:250/123.0\n"
    "LOGFILE /var/log/gate.log\n"
    "NETDIR /var/mail/net\n"
    "FTPIN /srv/ftp/in\n";

// The globals, more global lines, then one feed block with more lines.
std::string Config(const std::string& globals, const std::string& block) {
  // The extra block lines come after FTPFEED and FTPOUT, so they can override both.
  return kGlobals + globals + "BEGIN\nFTPFEED 2:250/99.0\nFTPOUT /srv/out\n" + block + "END\n";
}

std::string Block(const std::string& address, const std::string& more = "") {
  return "BEGIN\nFTPFEED " + address + "\nFTPOUT /srv/out\n" + more + "END\n";
}

// A route rule cut down to what the tests compare. Action is 'I' for a ROUTE-FOR pattern and 'E'
// for an EXCEPT one, and -1 stands for ALL.
struct Rule {
  char Action;
  int Zone, Net, Node, Point;
  bool operator==(const Rule&) const = default;
};

// Feeds are counted from 1: the first block of a text is idx 1.
std::vector<Rule> RulesOf(int idx) {
  std::vector<Rule> out;
  for (const RouteRec& r : C.Feeds[idx].Rules)
    out.push_back({r.Action, r.ForZone, r.ForNet, r.ForNode, r.ForPoint});
  return out;
}

// A mismatch is reported at a line in this helper, so callers that loop over cases set a
// SCOPED_TRACE to show which one failed.
void ExpectAddress(uint16_t z, uint16_t n, uint16_t f, uint16_t p, int ez, int en, int ef,
                   int ep) {
  EXPECT_EQ(z, ez);
  EXPECT_EQ(n, en);
  EXPECT_EQ(f, ef);
  EXPECT_EQ(p, ep);
}

class ReadConfigTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetSettings(); }
};

TEST_F(ReadConfigTest, TheOneFeedExample) {
  const char* lines[] = {
      "; gateway settings",
      "SYSOP Pat Example",
      "ADDRESS 2:250/123",
      "LOGFILE C:\\LOGS\\GATE.LOG",
      "NETDIR C:\\MAIL\\NETMAIL\\",
      "FTPIN C:\\FTP\\IN",
      "BEGIN",
      "FTPFEED 2:250/99.0 USING 2:250/123.1",
      "FTPOUT C:\\FTP\\OUT\\UPLINK\\",
      "SEND_CRASH",
      "ROUTE-FOR 2:ALL EXCEPT 2:250/ALL",
      "END",
  };
  // The same lines must give the same values with either line ending. A carriage return left on a
  // value would show up in the comparisons below.
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    std::string text;
    for (const char* l : lines) text += std::string(l) + eol;
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(C.SysopName, "Pat Example");
    // An address written without a point gets point 0.
    ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 123, 0);
    EXPECT_EQ(C.LogFName, "C:\\LOGS\\GATE.LOG");
    // NETDIR, FTPIN and FTPOUT drop one separator at the end of the path. LOGFILE does not.
    EXPECT_EQ(C.NetPath, "C:\\MAIL\\NETMAIL");
    EXPECT_EQ(C.FTPInPath, "C:\\FTP\\IN");
    const FeedRec& f = C.Feeds[1];
    EXPECT_TRUE(f.Defined);
    ExpectAddress(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint, 2, 250, 99, 0);
    // The address after USING becomes the gateway's own address towards this feed, in place of the
    // global 2:250/123.0.
    ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 2, 250, 123, 1);
    // The name packs the feed address 2:250/99 in base 36, with three digits for each part. Zone 2
    // gives 002, net 250 = 6*36 + 34 gives 06Y, and node 99 = 2*36 + 27 gives 02R after the dot.
    EXPECT_EQ(f.TmpPktFN, "00206Y.02R");
    EXPECT_EQ(f.FTPOutPath, "C:\\FTP\\OUT\\UPLINK");
    // The global FTPIN is not copied into a feed that has none of its own.
    EXPECT_EQ(f.FTPInPath, "");
    EXPECT_TRUE(f.Send_Crash);
    EXPECT_FALSE(f.Send_IMM);
    EXPECT_FALSE(f.Ignore_DIR);
    EXPECT_FALSE(f.NoKFS);
    EXPECT_FALSE(f.NoTFS);
    EXPECT_EQ(f.PktPassword, "");
    // ALL fills its own place and those after it with -1: 2:ALL leaves net, node and point open,
    // 2:250/ALL leaves node and point open.
    EXPECT_EQ(RulesOf(1), (std::vector<Rule>{{'I', 2, -1, -1, -1}, {'E', 2, 250, -1, -1}}));
    EXPECT_FALSE(C.Feeds[2].Defined);
  }
}

// One text and the check to run on C once it has been read. What names the case in a failure.
struct SettingCase {
  const char* What;
  std::string Text;
  std::function<void()> Check;
};

TEST_F(ReadConfigTest, GlobalLines) {
  // Longer than the 242 bytes a feed's path may have, to show that the global path has no such
  // limit.
  const std::string longPath = "/" + std::string(244, 'g');  // 245 bytes
  // Missing address parts are filled in: 250/123 gets zone 0, a lone 5 becomes 5:5/5.0, and a part
  // that is no number reads as 0. The sysop's name is the first two words with the blanks between
  // them kept. In the cut line, "SYSOP " takes 6 bytes and the 249 letters A fill it up to 255, so
  // XYZ and all that follows is lost.
  const SettingCase cases[] = {
      {"comment after the address", Config("NODE 2:250/123.4 ; my node\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 123, 4); }},
      {"lower case keyword", Config("node 2:250/124\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 124, 0); }},
      {"address without zone", Config("ADDRESS 250/123\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 0, 250, 123, 0); }},
      {"address of one number", Config("ADDRESS 5\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 5, 5, 5, 0); }},
      {"address ending in a dot", Config("ADDRESS 2:250/123.\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 123, 0); }},
      {"address part that is no number", Config("ADDRESS 2:abc/123.4\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 0, 123, 4); }},
      {"largest address", Config("ADDRESS 32767:32767/32767.32767\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 32767, 32767, 32767, 32767); }},
      {"tabs are blanks", Config("\tsysop\tBrendan\tSmith\t\n", ""),
       [] { EXPECT_EQ(C.SysopName, "Brendan Smith"); }},
      {"sysop is two words", Config("SYSOP  Brendan   Smith  Jr ; the sysop\n", ""),
       [] { EXPECT_EQ(C.SysopName, "Brendan   Smith"); }},
      {"sysop of one word", Config("SYSOP Brendan  \n", ""),
       [] { EXPECT_EQ(C.SysopName, "Brendan"); }},
      {"log file holding END and NODE", Config("LOGFILE /var/log/send.log\n", ""),
       [] { EXPECT_EQ(C.LogFName, "/var/log/send.log"); }},
      {"log file keeps its separator", Config("LogFile C:\\LOGS\\\n", ""),
       [] { EXPECT_EQ(C.LogFName, "C:\\LOGS\\"); }},
      {"netmail folder loses one slash", Config("NETDIR /var/mail/net//\n", ""),
       [] { EXPECT_EQ(C.NetPath, "/var/mail/net/"); }},
      {"netmail folder loses one backslash", Config("NETDIR C:\\MAIL\\\\\n", ""),
       [] { EXPECT_EQ(C.NetPath, "C:\\MAIL\\"); }},
      {"inbound loses one slash", Config("FTPIN /srv/in/\n", ""),
       [] { EXPECT_EQ(C.FTPInPath, "/srv/in"); }},
      {"global inbound is not cut", Config("FTPIN " + longPath + "\n", ""),
       [&] { EXPECT_EQ(C.FTPInPath, longPath); }},
      {"crash and immediate outside a block", "SEND_CRASH\nsend_imm\n" + Config("", ""),
       [] {
         // The lines come before the first BEGIN. They do not stop the reader, and they do not
         // carry over into the block that follows.
         EXPECT_FALSE(C.Feeds[1].Send_Crash);
         EXPECT_FALSE(C.Feeds[1].Send_IMM);
         EXPECT_TRUE(C.Feeds[1].Defined);
       }},
      {"feed keywords outside a block", Config("", "") +
           "FTPFEED 1:1/1.0\nFTPOUT /x\nPASSWORD pw\nNOKFS\nROUTE-FOR ALL\n",
       [] {
         // After END no block is open, so these lines must neither open feed 2 nor change feed 1,
         // which was the last one read.
         EXPECT_FALSE(C.Feeds[2].Defined);
         EXPECT_EQ(C.Feeds[1].FTPOutPath, "/srv/out");
         EXPECT_EQ(C.Feeds[1].PktPassword, "");
         EXPECT_TRUE(C.Feeds[1].Rules.empty());
         EXPECT_TRUE(C.Feeds[2].Rules.empty());
       }},
      {"a keyword that is no first word", Config("; NODE 1:1/1.1\nNOTE NODE 1:1/1.1\n", ""),
       [] { ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 123, 0); }},
      {"a line of 300 bytes is cut to 255",
       Config("SYSOP " + std::string(249, 'A') + "XYZ" + std::string(45, 'B') + "\n", ""),
       [] { EXPECT_EQ(C.SysopName, std::string(249, 'A')); }},
      {"NUL and 0xFF bytes stay in a value",
       Config(Lit("SYSOP Pat\xFF Ex\0mple\n"), ""),
       [] { EXPECT_EQ(C.SysopName, Lit("Pat\xFF Ex\0mple")); }},
      {"lines of NUL and 0xFF bytes", Config(Lit("\0SYSOP X\n\xFF\xFE\n\0\0\0\n"), ""),
       [] { EXPECT_EQ(C.SysopName, "Pat Example"); }},
      {"global lines inside a block",
       Config("", "SYSOP Brendan Smith\nNODE 1:2/3.4\nNETDIR /n\nLOGFILE /l\n"),
       [] {
         // These four keywords set the global configuration even inside a block. FTPIN differs:
         // there it sets the feed's own inbound.
         EXPECT_EQ(C.SysopName, "Brendan Smith");
         ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 1, 2, 3, 4);
         EXPECT_EQ(C.NetPath, "/n");
         EXPECT_EQ(C.LogFName, "/l");
       }},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A text that is refused ends the whole test here, because its check would look at an empty
    // configuration.
    ASSERT_EQ(Read(c.Text), 0);
    c.Check();
  }
}

TEST_F(ReadConfigTest, FeedBlockLines) {
  // One slash, 244 letters and a closing slash. Cut to 242 bytes it is the slash and 241 letters,
  // so the closing slash is gone too.
  const std::string longPath = "/" + std::string(244, 'p') + "/";  // 246 bytes
  const SettingCase cases[] = {
      {"a name holding END closes no block",
       Config("", "SYSOP Brendan Smith\nFTPOUT /srv/later\n"),
       [] {
         // "Brendan" holds the letters of END. If they closed the block, the FTPOUT line after it
         // would be ignored and the path would stay /srv/out.
         EXPECT_EQ(C.SysopName, "Brendan Smith");
         EXPECT_EQ(C.Feeds[1].FTPOutPath, "/srv/later");
         EXPECT_FALSE(C.Feeds[2].Defined);
       }},
      {"a path holding NODE", Config("", "FTPOUT /srv/nodes/out/\n"),
       [] {
         // "nodes" holds NODE, which must not be read as an address line: the global address stays
         // as kGlobals set it.
         EXPECT_EQ(C.Feeds[1].FTPOutPath, "/srv/nodes/out");
         ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 2, 250, 123, 0);
       }},
      {"outbound loses one backslash", Config("", "ftpout C:\\FTP\\OUT\\\n"),
       [] { EXPECT_EQ(C.Feeds[1].FTPOutPath, "C:\\FTP\\OUT"); }},
      {"option lines in any case",
       Config("", "nokfs\nNoTFS\nignore_dir\nSend_Crash\nSEND_IMM\n"),
       [] {
         const FeedRec& f = C.Feeds[1];
         EXPECT_TRUE(f.NoKFS && f.NoTFS && f.Ignore_DIR && f.Send_Crash && f.Send_IMM);
       }},
      {"no options", Config("", ""),
       [] {
         const FeedRec& f = C.Feeds[1];
         EXPECT_FALSE(f.NoKFS || f.NoTFS || f.Ignore_DIR || f.Send_Crash || f.Send_IMM);
       }},
      {"NoKFS alone", Config("", "NoKFS\n"),
       [] {
         EXPECT_TRUE(C.Feeds[1].NoKFS);
         EXPECT_FALSE(C.Feeds[1].NoTFS);
       }},
      {"password cut to 8", Config("", "PASSWORD SeCrEt1234\n"),
       [] { EXPECT_EQ(C.Feeds[1].PktPassword, "SeCrEt12"); }},
      {"short password", Config("", "password abc  ; the password\n"),
       [] { EXPECT_EQ(C.Feeds[1].PktPassword, "abc"); }},
      {"feed inbound", Config("", "FTPIN /srv/feed/in/\n"),
       [] {
         // Inside a block FTPIN goes to the feed and leaves the global inbound as it was.
         EXPECT_EQ(C.Feeds[1].FTPInPath, "/srv/feed/in");
         EXPECT_EQ(C.FTPInPath, "/srv/ftp/in");
       }},
      {"feed inbound cut to 242", Config("", "FTPIN " + longPath + "\n"),
       [&] { EXPECT_EQ(C.Feeds[1].FTPInPath, longPath.substr(0, 242)); }},
      {"outbound cut to 242", Config("", "FTPOUT " + longPath + "\n"),
       [&] { EXPECT_EQ(C.Feeds[1].FTPOutPath, longPath.substr(0, 242)); }},
      {"USING gives the AKA", Config("", "FTPFEED 2:250/99.0 USING 2:250/123.1\n"),
       [] {
         const FeedRec& f = C.Feeds[1];
         ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 2, 250, 123, 1);
       }},
      {"use_aka in lower case", Config("", "FTPFEED 2:250/99.0 use_aka 1:2/3\n"),
       [] {
         const FeedRec& f = C.Feeds[1];
         ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 1, 2, 3, 0);
       }},
      {"USING inside a word is no USING", Config("", "FTPFEED 2:250/99.0 REUSING 1:2/3.4\n"),
       [] {
         // REUSING is not the keyword, so the 1:2/3.4 after it is not taken and the feed falls
         // back on the global address 2:250/123.0.
         const FeedRec& f = C.Feeds[1];
         ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 2, 250, 123, 0);
       }},
      {"feed without a point", Config("", "FTPFEED 3:251/98\n"),
       [] {
         const FeedRec& f = C.Feeds[1];
         ExpectAddress(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint, 3, 251, 98, 0);
         // Zone 3 gives 003, net 251 = 6*36 + 35 gives 06Z, and node 98 = 2*36 + 26 gives 02Q.
         EXPECT_EQ(f.TmpPktFN, "00306Z.02Q");
       }},
      {"point feed", Config("", "FTPFEED 2:250/99.7\n"),
       [] { EXPECT_EQ(C.Feeds[1].TmpPktFN, "POINT.007"); }},
      {"a password on the FTPFEED line is none",
       Config("", "FTPFEED 2:250/99.0 PASSWORD secret\n"),
       [] { EXPECT_EQ(C.Feeds[1].PktPassword, ""); }},
      {"route lines accumulate",
       Config("", "ROUTE-FOR 2:ALL EXCEPT 2:250/ALL\nroute-for 1:ALL\nEXCEPT 1:2/3\n"),
       [] {
         // An EXCEPT at the start of a line adds to the same list as one after ROUTE-FOR, and
         // rules keep the order they are written in. A pattern that names a node without a point
         // gets point 0, not -1.
         EXPECT_EQ(RulesOf(1), (std::vector<Rule>{{'I', 2, -1, -1, -1},
                                                  {'E', 2, 250, -1, -1},
                                                  {'I', 1, -1, -1, -1},
                                                  {'E', 1, 2, 3, 0}}));
       }},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(Read(c.Text), 0);
    c.Check();
  }
}

TEST_F(ReadConfigTest, FeedTableEdges) {
  const SettingCase cases[] = {
      {"feed before any address", "SYSOP P\nLOGFILE /l\nNETDIR /n\nFTPIN /i\n" +
                                      Block("3:251/98.0") + "NODE 2:250/123.0\n",
       [] {
         // A feed takes over the global address when its FTPFEED line is read. The NODE line after
         // the block comes too late for it, so its own address stays zero.
         const FeedRec& f = C.Feeds[1];
         ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 0, 0, 0, 0);
       }},
      {"outbound without feed address",
       kGlobals + "BEGIN\nFTPOUT /a\nEND\n" + Block("2:250/99.0"),
       [] {
         // FTPOUT alone makes the feed defined. Without an FTPFEED line it gets no packet name and
         // does not take over the global address, although kGlobals has one.
         const FeedRec& f = C.Feeds[1];
         EXPECT_TRUE(f.Defined);
         ExpectAddress(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint, 0, 0, 0, 0);
         ExpectAddress(f.Zone, f.Net, f.Node, f.Point, 0, 0, 0, 0);
         EXPECT_EQ(f.TmpPktFN, "");
         EXPECT_TRUE(C.Feeds[2].Defined);
       }},
      {"an empty first block", kGlobals + "BEGIN\nEND\n" + Block("2:250/99.0"),
       [] {
         // An empty block is not an error, but it uses up its place in the table, so the next
         // block becomes feed 2.
         EXPECT_FALSE(C.Feeds[1].Defined);
         EXPECT_TRUE(C.Feeds[2].Defined);
       }},
      {"the file ends inside a block", kGlobals + "BEGIN\nFTPFEED 2:250/99.0\nFTPOUT /o\n",
       [] {
         // The end of the file does not discard a block that was never closed.
         EXPECT_TRUE(C.Feeds[1].Defined);
         EXPECT_EQ(C.Feeds[1].FTPOutPath, "/o");
       }},
      {"inbound only inside a block",
       "SYSOP P\nNODE 2:250/123.0\nLOGFILE /l\nNETDIR /n\n" +
           Block("2:250/99.0", "FTPIN /feed/in\n"),
       [] {
         // An FTPIN in a feed block is enough for the required item: the reader accepts the text
         // although the global path stays empty.
         EXPECT_EQ(C.FTPInPath, "");
         EXPECT_EQ(C.Feeds[1].FTPInPath, "/feed/in");
       }},
      {"rules stay with their feed",
       kGlobals + Block("2:250/99.0", "ROUTE-FOR 2:250/5\n") +
           Block("2:250/98.0", "ROUTE-FOR 7 2:251/ALL\n"),
       [] {
         // The rule for 2:250/5 must not lend its zone and net to the 7 in the next block, which
         // gives no rule at all.
         EXPECT_EQ(RulesOf(1), (std::vector<Rule>{{'I', 2, 250, 5, 0}}));
         // A partial first pattern has no rule of its own feed to draw on.
         EXPECT_EQ(RulesOf(2), (std::vector<Rule>{{'I', 2, 251, -1, -1}}));
       }},
      {"a BEGIN clears the entry", kGlobals + Block("2:250/99.0", "NOKFS\nPASSWORD pw\n") +
                                       "BEGIN\nFTPFEED 2:250/98.0\nFTPOUT /b\nEND\n",
       [] {
         // Feed 2 has neither option line, so anything found here would have leaked from the block
         // before.
         EXPECT_FALSE(C.Feeds[2].NoKFS);
         EXPECT_EQ(C.Feeds[2].PktPassword, "");
         EXPECT_TRUE(C.Feeds[1].NoKFS);
       }},
      // FTPOUT keeps a value ("/", which the trailing-separator rule empties):
      // a feed block without one is refused.
      {"every keyword alone but FTPOUT",
       "SYSOP\nNODE\nLOGFILE\nNETDIR\nFTPIN\nBEGIN\nFTPFEED\nFTPOUT /\nPASSWORD\nROUTE-FOR\n"
       "EXCEPT\nNOKFS\nEND\n",
       [] {
         // A keyword without a value counts as present, so no required item is reported missing,
         // and it leaves its setting empty or zero.
         EXPECT_EQ(C.SysopName, "");
         ExpectAddress(C.Zone, C.Net, C.Node, C.Point, 0, 0, 0, 0);
         EXPECT_EQ(C.LogFName, "");
         EXPECT_EQ(C.NetPath, "");
         const FeedRec& f = C.Feeds[1];
         EXPECT_TRUE(f.Defined);
         // An FTPFEED without an address still builds a name, with zeros for zone, net and node.
         EXPECT_EQ(f.TmpPktFN, "000000.000");
         EXPECT_EQ(f.FTPOutPath, "");
         EXPECT_EQ(f.PktPassword, "");
         EXPECT_TRUE(f.NoKFS);
         EXPECT_TRUE(f.Rules.empty());
       }},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(Read(c.Text), 0);
    c.Check();
  }
}

TEST_F(ReadConfigTest, FiftyFeedBlocksFitAndAFiftyFirstIsRefused) {
  std::string text = kGlobals;
  // The node number equals the block's position, so the loop below can tell that block i landed in
  // Feeds[i].
  for (int i = 1; i <= 50; ++i) text += Block("2:250/" + std::to_string(i) + ".0");
  ASSERT_EQ(Read(text), 0);
  for (int i = 1; i <= MAXFEEDS; ++i) {
    EXPECT_TRUE(C.Feeds[i].Defined) << i;
    EXPECT_EQ(C.Feeds[i].FTPNode, i);
  }
  // The BEGIN itself is refused, even when the block it opens is empty.
  EXPECT_EQ(Read(text + "BEGIN\nEND\n"), 254);
  EXPECT_EQ(Read(text + Block("2:250/51.0")), 254);
  // Lines after the 50th block that open none are still read.
  ASSERT_EQ(Read(text + "SYSOP Late Name\n"), 0);
  EXPECT_EQ(C.SysopName, "Late Name");
}

// Code 245 is for BEGIN and END that do not pair up. Code 254 is for a missing item, an address
// part out of range or a feed without an outbound path.
TEST_F(ReadConfigTest, StopsWithItsExitCode) {
  const std::string complete = Config("", "");
  // These must be spelled as the lines of the complete text are, since the loop below removes
  // lines by them. Hence ADDRESS and not NODE.
  const std::string required[] = {"SYSOP", "ADDRESS", "LOGFILE", "NETDIR", "FTPIN",
                                  "FTPFEED", "FTPOUT"};
  struct Case {
    std::string What;
    std::string Text;
    int Code;
  };
  // Address parts may run from 0 to 32767. The number has to be checked before it is narrowed:
  // 65536 cut to 16 bits would be 0 and pass as a valid point. A block may give FTPOUT and FTPFEED
  // in either order, but a block with an FTPFEED must also have an outbound path.
  std::vector<Case> cases = {
      {"complete", complete, 0},
      {"nested BEGIN", kGlobals + "BEGIN\nFTPFEED 2:250/99.0\nBEGIN\nFTPOUT /o\nEND\n", 245},
      {"END first", "END\n" + complete, 245},
      {"END after the last block", complete + "END\n", 245},
      {"two ENDs", kGlobals + Block("2:250/99.0") + "end\n", 245},
      {"empty file", "", 254},
      {"only a comment", "; nothing here\n", 254},
      {"only blank lines", "\n  \n\t\n\n", 254},
      {"crash outside a block", "SEND_CRASH\n" + complete + "SEND_IMM\n", 0},
      {"a log file holding END outside a block", "LOGFILE C:\\SEND\\RUN.LOG\n" + complete, 0},
      {"node part above 32767", complete + "NODE 2:32768/1.0\n", 254},
      {"zone part below 0", complete + "ADDRESS -1:250/1.0\n", 254},
      {"point part 65536", complete + "ADDRESS 2:250/1.65536\n", 254},
      {"node part far beyond 32 bits", complete + "ADDRESS 2:250/99999999999.0\n", 254},
      {"feed point above 32767", Config("", "FTPFEED 2:250/99.40000\n"), 254},
      {"feed net below 0", Config("", "FTPFEED 2:-250/99.0\n"), 254},
      {"USING node above 32767", Config("", "FTPFEED 2:250/99.0 USING 2:250/32768.0\n"), 254},
      {"USE_AKA zone below 0", Config("", "FTPFEED 2:250/99.0 USE_AKA -2:250/1.0\n"), 254},
      {"a block without FTPOUT", complete + "BEGIN\nFTPFEED 2:250/98.0\nEND\n", 254},
      {"an empty FTPOUT", complete + "BEGIN\nFTPFEED 2:250/98.0\nFTPOUT\nEND\n", 254},
      {"FTPOUT before FTPFEED", complete + "BEGIN\nFTPOUT /o\nFTPFEED 2:250/98.0\nEND\n", 0},
  };
  // Makes one more case per required item: the complete text without the lines that start with it.
  for (const std::string& item : required) {
    std::string text;
    size_t pos = 0;
    while (pos < complete.size()) {
      // Relies on the text ending in a newline. Without one, find would return npos, eol would
      // wrap to 0 and the loop would start over for ever.
      size_t eol = complete.find('\n', pos) + 1;
      std::string line = complete.substr(pos, eol - pos);
      // With position 0, rfind matches just at the start of the line, so a path that holds the
      // word does not remove its line.
      if (line.rfind(item + " ", 0) != 0) text += line;
      pos = eol;
    }
    // Catches an item that matches no line. Its case would be the complete text again, which reads
    // with code 0.
    ASSERT_NE(text, complete) << item;
    cases.push_back({"without " + item, text, 254});
  }
  for (const Case& c : cases) EXPECT_EQ(Read(c.Text), c.Code) << c.What;
}

TEST_F(ReadConfigTest, PointFeedsWithTheSamePointGetTheirOwnNames) {
  // Reads one block per address and returns the packet names, with names[0] belonging to feed 1.
  // They are copied because the next reading replaces C.
  auto namesOf = [](const std::vector<std::string>& feeds) {
    std::string text = kGlobals;
    for (const std::string& a : feeds) text += Block(a);
    std::vector<std::string> names;
    EXPECT_EQ(Read(text), 0);
    for (size_t i = 1; i <= feeds.size(); ++i) names.push_back(C.Feeds[i].TmpPktFN);
    return names;
  };
  // Accepts the 8.3 form: 1 to 8 characters, a single dot, then 1 to 3 characters.
  auto isShortName = [](const std::string& n) {
    const size_t dot = n.find('.');
    return dot != std::string::npos && dot >= 1 && dot <= 8 && n.size() - dot - 1 <= 3 &&
           n.size() - dot - 1 >= 1 && n.find('.', dot + 1) == std::string::npos;
  };

  // The first feed with point 7 gets the plain name. The second has the same point on another node
  // and must get a different one.
  const std::vector<std::string> first = namesOf({"2:250/10.7", "2:250/20.7"});
  EXPECT_EQ(first[0], "POINT.007");
  EXPECT_NE(first[1], first[0]);
  EXPECT_TRUE(isShortName(first[1])) << first[1];
  // The same on every reading, and taken from the feed's own address only.
  EXPECT_EQ(namesOf({"2:250/10.7", "2:250/20.7"}), first);
  // The earlier feed has another address here but still point 7, so the second feed's name must
  // come out as before.
  EXPECT_EQ(namesOf({"1:100/5.7", "2:250/20.7"})[1], first[1]);
  // A point feed whose point no earlier feed has keeps the plain name.
  EXPECT_EQ(namesOf({"2:250/10.0", "2:250/20.7"})[1], "POINT.007");

  // Four of the five feeds share point 7, and two of those have the very same address, 2:250/20.7.
  // All must still get different names, or two feeds would share one packet file name.
  const std::vector<std::string> many =
      namesOf({"2:250/10.7", "3:250/10.7", "2:250/20.7", "2:250/20.7", "2:250/30.8"});
  EXPECT_EQ(std::set<std::string>(many.begin(), many.end()).size(), many.size());
  for (const std::string& n : many) EXPECT_TRUE(isShortName(n)) << n;
  // No earlier feed has point 8, so the plain name is free whatever happened with point 7.
  EXPECT_EQ(many[4], "POINT.008");
}

// Reads real files through ReadConfig, where the base fixture's tests pass the text directly.
class ReadConfigFileTest : public ReadConfigTest {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("readconfig");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // The override replaces the base version, so it is called here to clear C and O for the next
    // test.
    ReadConfigTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  int ReadFile() {
    // Clears C alone. ResetSettings would also wipe the path and file name that the test has just
    // put into O.
    C = {};
    try {
      C = ReadConfig(O);
    } catch (const RunStop& stop) {
      return stop.Code;
    }
    return 0;
  }
  std::string dir_;
};

TEST_F(ReadConfigFileTest, ReadsTheFileBesideTheProgram) {
  Write("NMGATE.CFG", Config("SYSOP From File\n", ""));
  // The folder is joined to the file name as it stands, so it has to end in a slash.
  O.DefaultPath = dir_ + "/";
  O.ConfigFName = "NMGATE.CFG";
  EXPECT_EQ(ConfigPath(O), dir_ + "/NMGATE.CFG");
  ASSERT_EQ(ReadFile(), 0);
  EXPECT_EQ(C.SysopName, "From File");
}

TEST_F(ReadConfigFileTest, AnAbsoluteNameIsUsedAlone) {
  Write("other.cfg", Config("SYSOP Other File\n", ""));
  // A folder that does not exist shows that the default path plays no part when the name is
  // absolute.
  O.DefaultPath = "/nonexistent/";
  O.ConfigFName = dir_ + "/other.cfg";
  EXPECT_EQ(ConfigPath(O), dir_ + "/other.cfg");
  ASSERT_EQ(ReadFile(), 0);
  EXPECT_EQ(C.SysopName, "Other File");
}

TEST_F(ReadConfigFileTest, AFileThatCannotBeReadStopsWith255) {
  // The name exists but cannot be read as a file, which must stop the reader just as a missing
  // file does.
  std::filesystem::create_directory(dir_ + "/DIR.CFG");
  Write("EMPTY.CFG", "");
  O.DefaultPath = dir_ + "/";
  const struct {
    const char* Name;
    // An empty file can be read, so it gets past 255 and stops with 254 for its missing settings,
    // as an empty text does.
    int Code;
  } cases[] = {{"MISSING.CFG", 255}, {"DIR.CFG", 255}, {"EMPTY.CFG", 254}};
  for (const auto& c : cases) {
    O.ConfigFName = c.Name;
    EXPECT_EQ(ReadFile(), c.Code) << c.Name;
  }
}

// What the reader notes for a check of the file, without changing what it
// reads: lines, unknown first words, the written password length.
TEST_F(ReadConfigTest, NotesLinesUnknownWordsAndLongPasswords) {
  const std::string text =
      "SYSOP Pat Example\nADDRESS 2:250/123.0\nLOGFILE gate.log\nNETDIR net\nFTPIN in\n"
      "ROUTE_FOR 2:ALL\nsend_crash\n"
      "BEGIN\nFTPFEED 2:250/99.0\nFTPOUT out\nPASSWORD HubPassword9\n"
      "ROUTE-FOR 2:251/ALL 2:250 2:252/ALL\nEXCEPT 2:252/7\nEND\nBEGIN\n";
  ConfigNotes notes;
  // Inside this namespace the plain name finds the helper function Config, so the type needs the
  // leading colons. The result stays local and C is not touched.
  const ::Config cfg = ReadConfigText(text, "x.cfg", &notes);
  EXPECT_EQ(cfg.Feeds[1].PktPassword, "HubPassw");
  EXPECT_EQ(notes.NetDirLine, 4);
  EXPECT_EQ(notes.FtpInLine, 5);
  ASSERT_EQ(notes.Unknown.size(), 1u);
  EXPECT_EQ(notes.Unknown[0].Line, 6);
  EXPECT_EQ(notes.Unknown[0].Text, "ROUTE_FOR");
  ASSERT_EQ(notes.OutsideBlock.size(), 1u);
  EXPECT_EQ(notes.OutsideBlock[0].Line, 7);
  // The file has it in lower case; the note gives the keyword in capitals.
  EXPECT_EQ(notes.OutsideBlock[0].Text, "SEND_CRASH");
  const FeedLines& f = notes.Feeds[1];
  EXPECT_EQ(f.Begin, 8);
  EXPECT_EQ(f.FtpFeed, 9);
  EXPECT_EQ(f.FtpOut, 10);
  EXPECT_EQ(f.Password, 11);
  // The length as written, 12 for HubPassword9, although the stored password has been cut to 8.
  // The difference is what shows that it was too long.
  EXPECT_EQ(f.PasswordWritten, 12u);
  EXPECT_EQ(f.End, 14);
  EXPECT_EQ(f.RuleLines, (std::vector<int>{12, 12, 13}));
  ASSERT_EQ(notes.DroppedPatterns.size(), 1u);
  EXPECT_EQ(notes.DroppedPatterns[0].Line, 12);
  EXPECT_EQ(notes.DroppedPatterns[0].Text, "2:250");
  // The line of the BEGIN that no END closes. It is noted and does not stop the reading.
  EXPECT_EQ(notes.OpenBlock, 15);
  EXPECT_TRUE(notes.Missing.empty());
}

// Case does not matter, and a word may be off by more than one letter: Passwd lacks two of
// PASSWORD. A word close to no keyword gives an empty string, and so does the single letter X.
TEST_F(ReadConfigTest, TheNearestKeywordOfATypingMistake) {
  const std::pair<const char*, const char*> cases[] = {
      {"ROUTE_FOR", "ROUTE-FOR"}, {"route-fr", "ROUTE-FOR"}, {"SEND-CRASH", "SEND_CRASH"},
      {"FTPOUTT", "FTPOUT"},      {"Passwd", "PASSWORD"},    {"COLOUR", ""},
      {"X", ""},                  {"ED", "END"}};
  for (const auto& [word, want] : cases) EXPECT_EQ(NearestKeyword(word), want) << word;
}

}  // namespace
