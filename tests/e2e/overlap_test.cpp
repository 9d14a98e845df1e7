// Runs that overlap: cron starting a run while the last one still works, a
// mailer event on top.  K runs are released at one instant (they all block
// on one pipe until the test closes it), in one current directory or each in
// its own, over messages that are marked sent or killed once sent.  Every
// message must end up in exactly one placed packet, none lost, nothing left
// in the current directories, and every run ends with 0 or 2.  A run that
// finds the lock held past its wait says so and changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

constexpr int kRounds = 10;   // rounds of each case
constexpr int kMessages = 6;  // messages in each round, every other one kill-sent

struct OverlapCase {
  int Runs;
  bool OneDirectory;  // all runs in one current directory
  bool KillSent;      // every other message killed once sent
};

std::string CaseName(const ::testing::TestParamInfo<OverlapCase>& info) {
  const OverlapCase& c = info.param;
  std::string name = "K";
  name += std::to_string(c.Runs);
  name += c.OneDirectory ? "_OneDirectory" : "_OwnDirectories";
  name += c.KillSent ? "_KillSent" : "_Kept";
  return name;
}

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

std::string Marker(int n) { return "<<message " + std::to_string(n) + ">>"; }

StoredMsg Message(int n, bool kill) {
  StoredMsg m;
  m.Attrib = kill ? 0x0180 : 0x0100;  // local, kill-sent
  m.Text = Marker(n) + " overlapping runs\r";
  return m;
}

// What one released run gave.
struct Ended {
  int Exit = -1;  // -1 when it did not exit by itself
  std::string Console;
};

// Starts one process per current directory, all blocked on one pipe, then
// closes the pipe: every run starts at the same instant.  Waits at most a
// minute for all of them.
std::vector<Ended> RunTogether(const Sandbox& box, const std::vector<std::string>& cwds) {
  int gate[2];
  if (::pipe(gate) != 0) return {};
  const std::string bin = NmgateBinary(), cfg = "-P" + box.Path("cfg");
  std::vector<pid_t> pids;
  std::vector<std::string> outs;
  for (size_t i = 0; i < cwds.size(); ++i) {
    outs.push_back(box.Path(".run" + std::to_string(i)));
    const std::string cwd = box.Path(cwds[i]);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      int out = ::open(outs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) _exit(120);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      char c;
      while (::read(gate[0], &c, 1) > 0) {
      }
      ::execl(bin.c_str(), "nmgate", cfg.c_str(), static_cast<char*>(nullptr));
      _exit(122);
    }
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // the barrier opens
  std::vector<Ended> ended(pids.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    while (::waitpid(pids[i], &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pids[i], SIGKILL);
        ::waitpid(pids[i], &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) ended[i].Exit = WEXITSTATUS(status);
    ended[i].Console = box.Read(".run" + std::to_string(i));
  }
  return ended;
}

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

TEST_P(Overlap, EveryMessageInExactlyOnePlacedPacket) {
  const OverlapCase& c = GetParam();
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  std::vector<std::string> cwds;
  for (int i = 0; i < c.Runs; ++i) {
    cwds.push_back(c.OneDirectory ? "cwd" : "cwd" + std::to_string(i));
    box.MakeDir(cwds.back());
  }
  int runs = 0, extra = 0, lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const std::string& name : box.List("out")) ::unlink(box.Path("out/" + name).c_str());
    for (int n = 1; n <= kMessages; ++n)
      box.Write("net/" + std::to_string(n) + ".MSG", MsgBytes(Message(n, c.KillSent && n % 2)));

    const std::vector<Ended> ended = RunTogether(box, cwds);
    ASSERT_EQ(ended.size(), cwds.size());
    runs += static_cast<int>(ended.size());
    int worked = 0;
    for (const Ended& e : ended) {
      EXPECT_TRUE(e.Exit == 0 || e.Exit == 2) << "exit " << e.Exit << "\n" << e.Console;
      worked += e.Exit == 0;
    }
    EXPECT_GE(worked, 1);

    std::string packets;
    for (const std::string& name : box.List("out")) {
      EXPECT_TRUE(name.size() == 12 && name.compare(8, 4, ".PKT") == 0) << name;
      const std::string bytes = box.Read("out/" + name);
      EXPECT_GE(bytes.size(), 60u) << name;
      EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0')) << name;
      packets += bytes;
    }
    for (int n = 1; n <= kMessages; ++n) {
      const size_t copies = Count(packets, Marker(n));
      EXPECT_EQ(copies, 1u) << Marker(n);
      if (copies > 1) extra += static_cast<int>(copies) - 1;
      if (copies == 0) ++lost;
      const bool kill = c.KillSent && n % 2;
      const std::string rel = "net/" + std::to_string(n) + ".MSG";
      if (kill) {
        EXPECT_FALSE(box.Exists(rel));
      } else {
        StoredMsg sent = Message(n, false);
        sent.Attrib |= 0x0008;
        sent.Dest_Zone = sent.Orig_Zone = 2;
        EXPECT_EQ(box.Read(rel), MsgBytes(sent)) << rel;
      }
    }
    // Nothing but the lock files (not listed) stays in the current directories.
    for (const std::string& dir : cwds) EXPECT_EQ(box.List(dir), std::vector<std::string>{}) << dir;
  }
  std::cout << "[ overlap  ] " << c.Runs << " runs at once, "
            << (c.OneDirectory ? "one current directory" : "own current directories")
            << (c.KillSent ? ", kill-sent messages" : "") << ": " << kRounds << " rounds, "
            << runs << " runs, " << kRounds * kMessages << " messages, " << extra
            << " sent twice, " << lost << " lost\n";
}

std::vector<OverlapCase> Cases() {
  std::vector<OverlapCase> cases;
  for (int runs : {2, 4, 8})
    for (bool one : {true, false})
      for (bool kill : {false, true}) cases.push_back({runs, one, kill});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, Overlap, ::testing::ValuesIn(Cases()), CaseName);

// A run that finds the netmail folder locked past its wait of 10 seconds
// writes one '!' line and its console twin, changes nothing and ends with 2.
TEST(OverlapLock, ARunThatFindsTheLockHeldChangesNothing) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  const std::string msg = MsgBytes(StoredMsg{});
  box.Write("net/1.MSG", msg);
  const int held = ::open(box.Path("net/.nmgate.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const auto start = std::chrono::steady_clock::now();
  RunResult r = box.Run({"-P" + box.Path("cfg")});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.ExitCode, 2) << r.Console;
  EXPECT_GE(waited, std::chrono::seconds(9));
  const std::string line = "Another NMGATE run is working here: nothing changed.";
  const std::vector<std::string> console = ConsoleLines(r.Console);
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back(), "! " + line);
  const std::vector<std::string> log = LogLines(box.Read("cfg/gate.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().substr(0, 2), "! ");
  EXPECT_EQ(LogTexts(box.Read("cfg/gate.log")).back(), line);
  EXPECT_EQ(box.Read("net/1.MSG"), msg);
  EXPECT_TRUE(box.List("out").empty());
  EXPECT_TRUE(box.List("cwd").empty());

  // Once the lock is free, the next run does the work.
  ::close(held);
  RunResult again = box.Run({"-P" + box.Path("cfg")});
  EXPECT_EQ(again.ExitCode, 0) << again.Console;
  EXPECT_EQ(box.List("out").size(), 1u);
}

// A run whose current directory is its netmail folder locks it once: it
// does not wait for itself.
TEST(OverlapLock, ANetmailFolderThatIsTheCurrentDirectoryIsLockedOnce) {
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  const auto start = std::chrono::steady_clock::now();
  RunResult r = box.Run({"-P" + box.Path("cfg")}, "net");
  EXPECT_EQ(r.ExitCode, 0) << r.Console;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(box.List("out").size(), 1u);
}

}  // namespace
