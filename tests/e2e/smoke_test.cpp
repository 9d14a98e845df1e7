// A first whole run: one message to the feed's own address.
#include <gtest/gtest.h>

#include "harness.h"

TEST(Smoke, OneMessageIsPackedAndPlaced) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  std::vector<std::string> out = box.List("out");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), 12u);
  EXPECT_TRUE(box.List("cwd").empty());
  std::string msg = box.Read("net/1.MSG");
  EXPECT_EQ(WordAt(msg, 186), 0x0108);
}
