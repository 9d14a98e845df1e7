// Standard output closed by the reader (a pager quit, a pipe to a program
// that has ended): the failed console write ends the run with an error
// code of its own, never by the signal, and the work done stays done.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"

TEST(Stdout, ClosedPipeIsAFailedWriteNotASignal) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // nobody reads
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (chdir(box.Path("cwd").c_str()) != 0) _exit(120);
    dup2(fds[1], 1);
    std::string bin = NmgateBinary(), arg = "-P" + box.Path("cfg");
    execl(bin.c_str(), bin.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 101);  // a disk write error, on the console
  // The message was exported and marked before the console gave out.
  EXPECT_EQ(WordAt(box.Read("net/1.MSG"), 186), 0x0108);
  EXPECT_EQ(box.List("out").size(), 1u);
}
