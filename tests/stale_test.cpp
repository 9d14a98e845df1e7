// Hidden temporary names: the process id they carry, and the removal of
// those whose process is gone.
#include "kit/stale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "kit/files.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// TempBeside keeps the directory and replaces the file name, so A.ZIP does not appear in the
// result; a bare name gets no directory prefix. TempOwner reads the process id back out.
TEST(TempNames, CarryTheProcessIdAndLieBesideThePath) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(TempBeside("/srv/out/A.ZIP", 3), "/srv/out/.nmgate-" + pid + "-3.tmp");
  EXPECT_EQ(TempBeside("00206Y.02R", 0), ".nmgate-" + pid + "-0.tmp");
  EXPECT_EQ(TempOwner(".nmgate-" + pid + "-0.tmp"), ::getpid());
  const struct {
    const char* Name;
    // 0 means the name is not accepted as a temporary one. The whole shape must fit: a missing
    // counter, a letter in the id, a trailing character or an id too large for an int all give 0.
    int Owner;
  } cases[] = {
      {".nmgate-4242-17.tmp", 4242}, {".nmgate-1-0.tmp", 1},      {".nmgate-4242-.tmp", 0},
      {".nmgate--1.tmp", 0},         {".nmgate-42x-1.tmp", 0},    {".nmgate-42-1.tmpx", 0},
      {"nmgate-42-1.tmp", 0},        {".nmgate-42-1-2.tmp", 0},   {".nmgate.lock", 0},
      {".nmgate-12345678901-1.tmp", 0}, {"00206Y.02R", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TempOwner(c.Name), c.Owner) << c.Name;
}

// The id of a process that has ended.
int GonePid() {
  const pid_t pid = ::fork();
  // _exit ends the child at once, without running exit handlers or flushing output buffers copied
  // from the test process.
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  // The child has been waited for by now; an unreaped one would still hold its id and could pass
  // for running.
  return static_cast<int>(pid);
}

TEST(StaleCopies, OnlyThoseOfProcessesThatAreGoneAreRemoved) {
  const std::string dir = MakeScratchDir("stale");
  const std::string gone = ".nmgate-" + std::to_string(GonePid()) + "-0.tmp";
  const std::string mine = ".nmgate-" + std::to_string(::getpid()) + "-0.tmp";
  const std::string alive = ".nmgate-1-4.tmp";  // process 1 always runs
  for (const std::string& name : {gone, mine, alive, std::string("A.ZIP"), std::string(".x.tmp")})
    std::ofstream(dir + "/" + name) << "bytes";
  EXPECT_EQ(RemoveStaleCopies(dir), 1);
  // A set, because directory iteration has no fixed order.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{mine, alive, "A.ZIP", ".x.tmp"}));
  // A directory that doesn't exist counts as nothing removed and must not throw.
  EXPECT_EQ(RemoveStaleCopies(dir + "/missing"), 0);
  fs::remove_all(dir);
}

}  // namespace
