// Whole runs of pktdump's command line: help, version, refused options, and
// a packet that nmgate placed listed whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "toolrun.h"

namespace {

// Both spellings of the help option must print to standard output and leave the error stream
// empty, while the refusals in the next test are expected the other way round.
TEST(Pktdump, HelpAndVersionEndWithZero) {
  Sandbox box;
  for (const char* opt : {"--help", "-h"}) {
    RunResult r = RunTool(box, "pktdump", {opt});
    EXPECT_EQ(r.ExitCode, 0) << opt;
    // A search by rfind from position 0 can match only at the start, so this is a starts-with
    // test: the usage line must come first, and the text after it is free.
    EXPECT_EQ(r.Console.rfind("Usage: pktdump [OPTION]... FILE.PKT...\n", 0), 0u) << r.Console;
    EXPECT_EQ(r.Errors, "");
  }
  RunResult v = RunTool(box, "pktdump", {"--version"});
  EXPECT_EQ(v.ExitCode, 0);
  EXPECT_EQ(v.Console, "pktdump (NMGATE) 0.82\xE1\n");
}

TEST(Pktdump, UnknownOptionsAndNoPacketAreUsageErrors) {
  Sandbox box;
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The second case also names a packet, so its refusal can only come from the option. The third
  // shows that a value after '=' is dropped from the message: --help=yes is reported as --help.
  const std::vector<Case> cases = {{{"--colour"}, "pktdump: unknown option --colour\n"},
                                   {{"-x", "a.pkt"}, "pktdump: unknown option -x\n"},
                                   {{"--help=yes"}, "pktdump: unknown option --help\n"},
                                   {{}, "pktdump: no packet named\n"}};
  for (const Case& c : cases) {
    RunResult r = RunTool(box, "pktdump", c.args);
    EXPECT_EQ(r.ExitCode, 2) << c.says;
    EXPECT_EQ(r.Errors.rfind(c.says + "Usage: pktdump", 0), 0u) << r.Errors;
    EXPECT_EQ(r.Console, "");
  }
}

TEST(Pktdump, ListsAPlacedPacketAfterTheOptionsEnd) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  ASSERT_EQ(box.Run({"-P" + box.Path("cfg")}).ExitCode, 0);
  std::vector<std::string> pkts = box.List("out");
  ASSERT_EQ(pkts.size(), 1u);
  // After "--" the path is taken as a packet name, not as an option. The single stored message
  // above is why the closing line counts 1.
  RunResult r = RunTool(box, "pktdump", {"--", box.Path("out/" + pkts[0])});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_NE(r.Console.find("    Subject: Hello\n"), std::string::npos) << r.Console;
  EXPECT_NE(r.Console.find("  End of packet after 1 message(s)\n"), std::string::npos);
}

}  // namespace
