// Whole runs on a full disk: a small tmpfs is mounted over the current
// directory or the outbound directory and filled up before the run.
// Mounting needs root; without it the tests are skipped, except under CI,
// where a skipped test would hide the lost coverage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <regex>

#include "harness.h"
#include "pkt_expect.h"

using namespace e2e;

namespace {

class DiskFull : public ::testing::Test {
 protected:
  // Mounts a tmpfs of `bytes` over a sandbox directory; "" when done,
  // otherwise why it could not be.
  std::string MountSmall(const std::string& rel, size_t bytes) {
    disk_ = std::make_unique<Tmpfs>(box_.Path(rel), bytes);
    return disk_->Why();
  }

  // Fills the file system of a sandbox directory with a file until about
  // `leave` bytes stay free.
  void FillUpTo(const std::string& rel, size_t leave) {
    struct statvfs st;
    ASSERT_EQ(::statvfs(box_.Path(rel).c_str(), &st), 0);
    size_t free = static_cast<size_t>(st.f_bavail) * st.f_bsize;
    ASSERT_GT(free, leave);
    std::string filler(free - leave, 'f');
    int fd = ::open(box_.Path(rel + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    ::close(fd);
  }

  void TearDown() override {
    if (disk_ && disk_->Ok()) {
      EXPECT_TRUE(disk_->Unmount()) << disk_->Why();
    }
  }

  Sandbox box_;
  std::unique_ptr<Tmpfs> disk_;  // unmounted before box_ goes
};

#define MOUNT_OR_SKIP(rel, bytes)                   \
  do {                                              \
    std::string why = MountSmall(rel, bytes);       \
    if (!why.empty()) SKIP_OR_FAIL_IN_CI(why);      \
  } while (0)

// The second message does not fit into the temporary packet: the packet is
// cut back to the first message and the run ends as a fatal error.
TEST_F(DiskFull, FailedAppendLeavesOnlyWholeMessages) {
  MOUNT_OR_SKIP("cwd", 256 * 1024);
  WriteConfig(box_, {Feed(box_, "2:250/99.0", "out")});
  StoredMsg first;
  StoredMsg big;
  big.Text = std::string(200 * 1024, 'b') + "\r";
  box_.Write("net/1.MSG", MsgBytes(first));
  const std::string bigStored = MsgBytes(big);
  box_.Write("net/2.MSG", bigStored);
  FillUpTo("cwd", 12 * 1024);

  RunResult r = RunGate(box_);
  EXPECT_EQ(r.ExitCode, 89) << r.Console;
  EXPECT_TRUE(SameBytes(
      SettleClock(box_.Read("cwd/00206Y.02R")),
      PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + PackedHead(first) + first.Text + Via()));
  EXPECT_EQ(WordAt(box_.Read("net/1.MSG"), 186), 0x0108);
  EXPECT_TRUE(SameBytes(box_.Read("net/2.MSG"), bigStored));
  EXPECT_TRUE(box_.List("out").empty());

  EXPECT_TRUE(Contains(r.Console, "\x07 Fatal System Error\x07\n")) << r.Console;
  EXPECT_EQ(Tail(LogEntries(box_.Read("cfg/gate.log")), 1),
            (std::vector<Entry>{{'!', "Unrecoverable error: Please review NMGATE.ERR"}}));
  std::vector<std::string> report = LogLines(box_.Read("cfg/NMGATE.ERR"));
  ASSERT_EQ(report.size(), 6u) << box_.Read("cfg/NMGATE.ERR");
  EXPECT_EQ(report[0], std::string(52, '-'));
  EXPECT_TRUE(std::regex_match(
      report[1], std::regex("Error occured:     14:03:2[7-9]  Tuesday December 22, 2026")))
      << report[1];
  EXPECT_EQ(report[2], "Error code:        101");
  EXPECT_EQ(report[3], "Error type:        I/O error");
  EXPECT_EQ(report[4], "Error message:     Disk write error");
  EXPECT_TRUE(std::regex_match(report[5], std::regex("Error location:    [0-9A-F]{4}:[0-9A-F]{4}")))
      << report[5];
}

// The outbound directory cannot take the packet: nothing partial is left
// there, and the packet stays in the current directory with its terminator.
TEST_F(DiskFull, FullOutboundLeavesNoPartialPacket) {
  MOUNT_OR_SKIP("out", 256 * 1024);
  WriteConfig(box_, {Feed(box_, "2:250/99.0", "out")});
  StoredMsg m;
  m.Text = std::string(64 * 1024, 'm') + "\r";
  box_.Write("net/1.MSG", MsgBytes(m));
  FillUpTo("out", 8 * 1024);

  RunResult r = RunGate(box_);
  EXPECT_EQ(r.ExitCode, 255) << r.Console;
  EXPECT_EQ(box_.List("out"), std::vector<std::string>{"filler"});
  EXPECT_EQ(box_.List("cwd"), std::vector<std::string>{"00206Y.02R"});
  EXPECT_TRUE(SameBytes(SettleClock(box_.Read("cwd/00206Y.02R")),
                        PktHeaderBytes({2, 250, 123, 0}, {2, 250, 99, 0}) + PackedHead(m) + m.Text +
                            Via() + B("\0\0")));
  const std::string log = box_.Read("cfg/gate.log");
  EXPECT_TRUE(std::regex_search(
      log, std::regex("\\? 14:03:2[7-9]  Problem moving temp outbound packet to " +
                      box_.Path("out") + "/2214032[0-9]\\.PKT!; -1b\r\n")))
      << log;
  EXPECT_EQ(Tail(LogEntries(log), 1), (std::vector<Entry>{{'+', "Mail processing complete"}}));
}

}  // namespace
