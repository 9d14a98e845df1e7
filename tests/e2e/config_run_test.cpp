// Whole runs that stop or warn while the configuration file is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace {



// Expected text is kept as a template: the tests pass these lines through At with the case's
// sandbox, so the @ stands for a root that is not known until the sandbox exists.
const std::vector<std::string> kMissing = {
    "", "@/cfg/NMGATE.CFG file is missing!",
    "Please consult the documentation for help on creating one."};
// The lines of an incomplete file: the system's own, then the keywords
// that are missing.
std::vector<std::string> Incomplete(const std::string& missing) {
  // The argument goes in unchanged as one string, so a case that lacks several keywords must give
  // them comma separated and in the program's own order, as kAll does.
  return {"", "Error: Configuration file missing information!", " Used: @/cfg/NMGATE.CFG",
          "       Please consult the documentation for help on making it complete.",
          "       Missing: " + missing};
}
const std::string kAll = "SYSOP, ADDRESS, LOGFILE, NETDIR, FTPIN, FTPFEED, FTPOUT";

// Table test: a case writes a configuration, runs the program once and compares the whole console.
// The exit codes sort the failures: 255 when no file can be read, 245 for BEGIN and END out of
// order, 254 for missing or unusable content.
TEST(ConfigRun, FailuresStopBeforeAnythingIsTouched) {
  using Make = std::function<void(const Sandbox&)>;
  // Builds a case from the working default with one edit, so that the edit alone can explain the
  // failure. The edit is captured by value because the returned function runs later, in the loop,
  // when the argument is gone.
  auto cfg = [](std::function<void(ConfigParts&)> edit) -> Make {
    return [edit](const Sandbox& box) {
      ConfigParts c = DefaultConfig(box);
      edit(c);
      box.Write("cfg/NMGATE.CFG", ConfigText(c));
    };
  };
  // For texts that ConfigParts is not used to express, such as blank or binary files. Text with
  // NUL bytes has to come in as a std::string with an explicit length, since a plain literal would
  // end at the first NUL.
  auto raw = [](std::string text) -> Make {
    return [text](const Sandbox& box) { box.Write("cfg/NMGATE.CFG", At(box, text)); };
  };
  // Makes n blocks that differ only in their feed address: feeds(51) gives 2:250/101.0 to
  // 2:250/151.0, one block over the limit of 50.
  auto feeds = [](int n) {
    return [n](ConfigParts& c) {
      // Must be a copy taken before clear(), which destroys the element it comes from.
      FeedCfg f = c.Feeds[0];
      c.Feeds.clear();
      for (int i = 1; i <= n; ++i) {
        f.FtpFeed = "2:250/" + std::to_string(100 + i) + ".0";
        c.Feeds.push_back(f);
      }
    };
  };
  struct Case {
    const char* name;
    Make make;
    int exit;
    std::vector<std::string> lines;
  };
  // Range cases sit just past the limit (32768 against 32767) and far past it: 4294967296 is 2 to
  // the 32nd, which would wrap to an acceptable 0 in 32 bits. The FTPOUT cases expect the FTPFEED
  // line in the error, which tells which block is at fault.
  const Case cases[] = {
      {"no file", [](const Sandbox&) {}, 255, kMissing},
      {"a directory", [](const Sandbox& b) { b.MakeDir("cfg/NMGATE.CFG"); }, 255, kMissing},
      {"nested BEGIN",
       cfg([](ConfigParts& c) { c.Feeds[0].Extra = {"BEGIN"}; }),
       245,
       {"Error: BEGIN out of sequence! Nested BEGINs not allowed!!",
        "       Line 10: BEGIN, while the block begun on line 7 has no END."}},
      {"END first",
       cfg([](ConfigParts& c) { c.Extra = {"END"}; }),
       245,
       {"Error: END out of sequence! Can't END before BEGIN!!",
        "       Line 7: END, with no BEGIN before it."}},
      {"no SYSOP", cfg([](ConfigParts& c) { c.Sysop.clear(); }), 254, Incomplete("SYSOP")},
      {"no FTPIN", cfg([](ConfigParts& c) { c.FtpIn.clear(); }), 254, Incomplete("FTPIN")},
      {"no FTPFEED",
       raw("SYSOP A B\r\nADDRESS 2:250/123.0\r\nLOGFILE @/cfg/gate.log\r\nNETDIR @/net\r\n"
           "FTPIN /in\r\nBEGIN\r\nFTPOUT @/out\r\nEND\r\n"),
       254, Incomplete("FTPFEED")},
      {"empty file", raw(""), 254, Incomplete(kAll)},
      {"only blanks", raw("   \r\n\r\n\t \t\r\n \n"), 254, Incomplete(kAll)},
      {"only a comment", raw("; SYSOP A B\r\n"), 254, Incomplete(kAll)},
      {"only odd bytes", raw(std::string("\0\0\xFF\xFE\r\n\xFF", 7) + std::string(400, '\xFF')),
       254, Incomplete(kAll)},
      {"address part too big",
       cfg([](ConfigParts& c) { c.Address = "2:250/32768.0"; }),
       254,
       {"Error: Address part out of range (0..32767): \"ADDRESS 2:250/32768.0\""}},
      {"address part far too big",
       cfg([](ConfigParts& c) { c.Address = "2:4294967296/1.0"; }),
       254,
       {"Error: Address part out of range (0..32767): \"ADDRESS 2:4294967296/1.0\""}},
      {"negative feed net",
       cfg([](ConfigParts& c) { c.Feeds[0].FtpFeed = "2:-1/99.0"; }),
       254,
       {"Error: Address part out of range (0..32767): \"FTPFEED 2:-1/99.0\""}},
      {"USING point too big",
       cfg([](ConfigParts& c) { c.Feeds[0].Using = "2:250/123.99999"; }),
       254,
       {"Error: Address part out of range (0..32767): \"FTPFEED 2:250/99.0 USING "
        "2:250/123.99999\""}},
      {"51 feed blocks", cfg(feeds(51)), 254, {"Error: More than 50 feed blocks: \"BEGIN\""}},
      // A feed without an outbound directory would write into "/".
      {"second feed without FTPOUT",
       cfg([](ConfigParts& c) {
         // FtpOut stays unset here. The default block still has its FTPOUT, so the keyword is not
         // missing from the file as a whole and only a check per block can catch this.
         FeedCfg f;
         f.FtpFeed = "2:250/98.0";
         c.Feeds.push_back(f);
       }),
       254,
       {"Error: Feed block without FTPOUT: \"FTPFEED 2:250/98.0\""}},
      {"misspelt FTP-OUT",
       cfg([](ConfigParts& c) {
         FeedCfg f;
         f.FtpFeed = "2:250/97.0";
         f.Extra = {"FTP-OUT @/out"};
         // Placed in front of the sound default block, so a later FTPOUT must not make up for the
         // one this block lacks.
         c.Feeds.insert(c.Feeds.begin(), f);
       }),
       254,
       {"Error: Feed block without FTPOUT: \"FTPFEED 2:250/97.0\""}},
      {"empty FTPOUT",
       raw("SYSOP A B\r\nADDRESS 2:250/123.0\r\nLOGFILE @/cfg/gate.log\r\nNETDIR @/net\r\n"
           "FTPIN /in\r\nBEGIN\r\nFTPFEED 2:250/99.0\r\nFTPOUT @/out\r\nEND\r\n"
           "BEGIN\r\nFTPFEED 2:250/96.0 USING 2:250/124.0\r\nFTPOUT   \r\nEND\r\n"),
       254,
       {"Error: Feed block without FTPOUT: \"FTPFEED 2:250/96.0 USING 2:250/124.0\""}},
      {"unended block without FTPOUT",
       raw("SYSOP A B\r\nADDRESS 2:250/123.0\r\nLOGFILE @/cfg/gate.log\r\nNETDIR @/net\r\n"
           "FTPIN /in\r\nBEGIN\r\nFTPFEED 2:250/99.0\r\nFTPOUT @/out\r\nEND\r\n"
           "BEGIN\r\nFTPFEED 2:250/95.0\r\n"),
       254,
       {"Error: Feed block without FTPOUT: \"FTPFEED 2:250/95.0\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sandbox per case, so files left by one run can't satisfy or upset the checks of the
    // next.
    Sandbox box;
    c.make(box);
    // A message for the default feed, which a run that got going would send.
    const std::string msg = MsgBytes(StoredMsg{});
    box.Write("net/1.MSG", msg);
    RunResult r = box.Run({"-P" + box.Path("cfg")});
    EXPECT_EQ(r.ExitCode, c.exit);
    // The full list is compared, so a line printed after the error fails the case too.
    std::vector<std::string> want = kStart;
    for (const std::string& l : c.lines) want.push_back(At(box, l));
    EXPECT_EQ(ConsoleLines(r.Console), want);
    EXPECT_EQ(box.List("net"), std::vector<std::string>{"1.MSG"});
    EXPECT_EQ(box.Read("net/1.MSG"), msg);
    EXPECT_TRUE(box.List("out").empty());
    EXPECT_TRUE(box.List("cwd").empty());
    // No log, no error report.
    const std::vector<std::string> cfgDir = box.List("cfg");
    // Empty is allowed because the "no file" case never creates the configuration.
    EXPECT_TRUE(cfgDir.empty() || cfgDir == std::vector<std::string>{"NMGATE.CFG"});
  }
}

// Addresses without a point get point 0, and bad route patterns are dropped one by one, with the
// rest of their line still in force. The run must then finish with exit code 0.
TEST(ConfigRun, WarningsLeaveTheRunGoing) {
  Sandbox box;
  ConfigParts c = DefaultConfig(box);
  c.Address = "2:250/123";
  c.Feeds[0].FtpFeed = "2:250/99";
  c.Feeds[0].Using = "2:250/124";
  FeedCfg routed;
  routed.FtpFeed = "2:250/98.0";
  routed.FtpOut = box.Path("out");
  // Two patterns are too short and two have a node above 32767. The sound one comes last, to show
  // that reading goes on after four rejections.
  routed.Extra = {"ROUTE-FOR 5 2:250 2:250/40000 2:250/99999999999 2:250/7"};
  c.Feeds.push_back(routed);
  box.Write("cfg/NMGATE.CFG", ConfigText(c));
  // Destinations that only a dropped pattern could claim, and one that the
  // last, sound pattern of the line claims.
  const uint16_t nodes[] = {5, 40000, 0, 7};
  for (int i = 0; i < 4; ++i) {
    StoredMsg m;
    m.Dest_Node = nodes[i];
    box.Write("net/" + std::to_string(i + 1) + ".MSG", MsgBytes(m));
  }
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;

  std::vector<std::string> want = kStart;
  for (const char* l : {
           "Full 4D FidoNet Address not supplied! Assuming Point = 0.",
           "Full 4D FidoNet FTP Feed Address not supplied! Assuming Point = 0.",
           "Full 4D FidoNet USING Address not supplied! Assuming Point = 0.",
           "Warning: Route pattern \"5\" can't be completed! Ignored.",
           "Warning: Route pattern \"2:250\" can't be completed! Ignored.",
           "Warning: Route pattern \"2:250/40000\" can't be completed! Ignored.",
           "Warning: Route pattern \"2:250/99999999999\" can't be completed! Ignored.",
           "\r\xFE Creating system log",
           "Primary address................: 2:250/123.0",
       })
    want.push_back(l);
  std::vector<std::string> got = ConsoleLines(r.Console);
  // Only the opening lines are compared, up to the completed primary address. Taking the smaller
  // size keeps a short output short; resizing up would pad it with empty strings.
  got.resize(std::min(got.size(), want.size()));
  EXPECT_EQ(got, want);
  // Read again in full, because the feed rows looked for below may lie past the cut made in got.
  std::vector<std::string> console = ConsoleLines(r.Console);
  EXPECT_NE(
      std::find(console.begin(), console.end(), "FTP Feed address # 1 ..........: 2:250/99.0"),
      console.end());
  EXPECT_NE(
      std::find(console.begin(), console.end(), "     Using AKA.................: 2:250/124.0"),
      console.end());
  // The warnings come before the log is created, as the order in want shows, so they reach the
  // console alone.
  EXPECT_EQ(box.Read("cfg/gate.log").find("Full 4D"), std::string::npos);
  EXPECT_EQ(box.Read("cfg/gate.log").find("Warning"), std::string::npos);
  // Nodes 5, 40000 and 0 match no surviving route, so their files must be byte for byte what was
  // stored.
  for (int i = 0; i < 3; ++i) {
    StoredMsg m;
    m.Dest_Node = nodes[i];
    EXPECT_EQ(box.Read("net/" + std::to_string(i + 1) + ".MSG"), MsgBytes(m)) << nodes[i];
  }
  // 4.MSG is the one for node 7. Offset 186 holds the attribute word, and 0x0108 is the Local bit
  // 0x0100 plus the Sent bit 0x0008 of FidoNet's stored message format.
  EXPECT_EQ(WordAt(box.Read("net/4.MSG"), 186), 0x0108);
}

TEST(ConfigRun, OddBytesAndOverlongLinesAreTakenAsText) {
  Sandbox box;
  // 305 characters, enough to pass the 255 limit in the configuration line and again in the log
  // line.
  const std::string longIn = "/tmp/" + std::string(300, 'd');
  // The literal is split after \xFF because a hex escape takes in all hex digits that follow, and
  // the E of Example is one.
  std::string text =
      "SYSOP Pat\xFF"
      "Example\x01 Jr\r\n";
  text += std::string(300, '\xFF') + "\r\n";
  // The length 19 keeps the leading NULs in the string. They stand before the keyword, so the line
  // must not count as an FTPOUT; the outbound path expected below is the block's own.
  text += std::string("\0\0 FTPOUT /nowhere\n", 19);
  text += std::string("; a comment with \0 and \xFF\r\n", 26);
  text += "   \r\n";
  text += "ADDRESS 2:250/123.0\n";
  text += "LOGFILE " + box.Path("cfg/gate.log") + "\r\n";
  text += "NETDIR " + box.Path("net") + "\n";
  text += "FTPIN " + longIn + "\r\n";
  // The file stops right after END with no line break, and the block must still be closed. Line
  // endings are also mixed above, CRLF and bare LF.
  text += "BEGIN\r\nFTPFEED 2:250/99.0\r\nFTPOUT " + box.Path("out") + "\r\nEND";
  box.Write("cfg/NMGATE.CFG", text);
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(r.ExitCode, 2) << r.Console;

  // The FTPIN line is cut at 255 characters; its log line too.
  const std::string inRow = "FTP inbound path...............: " + longIn.substr(0, 255 - 6);
  std::vector<std::string> want = kStart;
  // The block has no USING, so the AKA row falls back to the primary address 2:250/123.0.
  for (const std::string& l : {
           std::string("\r\xFE Creating system log"),
           std::string("Primary address................: 2:250/123.0"),
           std::string("System Operator................: Pat\xFF"
                       "Example\x01 Jr"),
           "Log file.......................: " + box.Path("cfg/gate.log"),
           "Network mail path..............: " + box.Path("net"),
           inRow,
           std::string("FTP Feed address # 1 ..........: 2:250/99.0"),
           std::string("     Using AKA.................: 2:250/123.0"),
           "FTP outbound path..............: " + box.Path("out"),
           std::string(""),
           std::string("Network mail directory contains: 0 messages"),
       })
    want.push_back(l);
  EXPECT_EQ(ConsoleLines(r.Console), want);
  std::vector<std::string> log = LogTexts(box.Read("cfg/gate.log"));
  // Stops the test on a wrong count, since the fixed indexes below would otherwise read the wrong
  // row or run off the end. Log rows are not numbered like the console's: the operator is row 4
  // here, but third after kStart there.
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[4],
            "System Operator................: Pat\xFF"
            "Example\x01 Jr");
  EXPECT_EQ(LogLines(box.Read("cfg/gate.log"))[6].size(), 255u);
  // The 255 limit covers the whole log line, and 12 characters come before the text, so 243 of
  // inRow remain.
  EXPECT_EQ(log[6], inRow.substr(0, 255 - 12));
}

}  // namespace
