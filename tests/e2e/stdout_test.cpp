// Standard output closed by the reader (a pager quit, a pipe to a program
// that has ended): the failed console write ends the run with an error
// code of its own, never by the signal, and the work done stays done.
#include <gtest/gtest.h>

#include "harness.h"

TEST(Stdout, ClosedPipeIsAFailedWriteNotASignal) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  LaunchOptions opt;
  opt.Args = {"-P" + box.Path("cfg")};
  opt.Cwd = box.Path("cwd");
  opt.ClosedStdout = true;  // nobody reads
  RunResult r = Launch(opt);
  ASSERT_EQ(r.Signal, 0) << "ended by signal " << r.Signal;
  EXPECT_EQ(r.ExitCode, 101);  // a disk write error, on the console
  // The message was exported and marked before the console gave out.
  EXPECT_EQ(WordAt(box.Read("net/1.MSG"), 186), 0x0108);
  EXPECT_EQ(box.List("out").size(), 1u);
}
