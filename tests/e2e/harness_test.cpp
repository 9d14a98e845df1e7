// The launcher's time limit: a run that hangs is killed within seconds and
// fails the test, with or without the fake clock (faketime's own child
// is killed with it).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <thread>

#include "harness.h"

namespace {

struct HangCase {
  const char* Name;
  const char* FakeTime;  // "" for the real clock
  bool Terminal;
};

void PrintTo(const HangCase& c, std::ostream* os) { *os << c.Name; }

// Set by the test, read by the launch inside EXPECT_NONFATAL_FAILURE (which
// cannot see the test's locals).
LaunchOptions hang;
RunResult hung;

void LaunchTheHang() { hung = Launch(hang); }

// Whether a process is still running (a zombie waiting for its parent to
// collect it has ended).
bool Running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class Hang : public ::testing::TestWithParam<HangCase> {};

TEST_P(Hang, IsKilledAtTheTimeLimitAndFailsTheTest) {
  Sandbox box;
  hang = LaunchOptions{};
  // The shell writes its process id, then becomes the sleep; under
  // faketime it is faketime's child.
  hang.Program = "sh";
  hang.Args = {"-c", "echo $$ >" + box.Path("pid") + "; exec sleep 600"};
  hang.Cwd = box.Path("cwd");
  hang.FakeTime = GetParam().FakeTime;
  hang.Terminal = GetParam().Terminal;
  hang.TimeLimitSeconds = 1;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_NONFATAL_FAILURE(LaunchTheHang(), "did not end within 1 seconds and was killed: sh -c");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(hung.TimedOut);
  EXPECT_EQ(hung.Signal, SIGKILL);
  EXPECT_EQ(hung.ExitCode, 128 + SIGKILL);
  EXPECT_LT(took, std::chrono::seconds(10));
  // Nothing of the run is left: the sleep ends with it, at most a moment
  // later.
  const long pid = std::atol(box.Read("pid").c_str());
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 200 && Running(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Running(pid)) << "process " << pid << " outlived the run";
}

INSTANTIATE_TEST_SUITE_P(Runs, Hang,
                         ::testing::Values(HangCase{"Plain", "", false},
                                           HangCase{"UnderFaketime", "2026-12-22 14:03:27", false},
                                           HangCase{"OnATerminal", "", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A run that ends in time is not touched by the limit.
TEST(Launch, ARunThatEndsInTimeKeepsItsResult) {
  Sandbox box;
  LaunchOptions opt;
  opt.Args = {"--version"};
  opt.Cwd = box.Path("cwd");
  opt.TimeLimitSeconds = 1;
  RunResult r = Launch(opt);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_EQ(r.Signal, 0);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Console.find("NMGATE - v0.82"), std::string::npos) << r.Console;
}

}  // namespace
