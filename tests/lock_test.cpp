// Directory locks: conflicts between two holders, the waiting limit, release,
// one lock for one directory under two names, read-only directories.
#include "platform/lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "scratch_dir.h"

namespace {

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("lock");
    other_ = dir_ + "/other";
    ::mkdir(other_.c_str(), 0755);
  }
  void TearDown() override {
    ::chmod(other_.c_str(), 0755);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_, other_;
};

TEST_F(LockTest, ASecondHolderWaitsToTheLimitAndGetsBusy) {
  DirLock first, second;
  ASSERT_EQ(first.Take({dir_}, 0), LockState::Held);
  EXPECT_TRUE(::access((dir_ + "/" + LockFileName).c_str(), F_OK) == 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Take({dir_}, 1), LockState::Busy);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(950));
  EXPECT_FALSE(second.Holds());
}

TEST_F(LockTest, ReleaseLetsTheNextTakeIt) {
  DirLock first, second;
  ASSERT_EQ(first.Take({dir_}, 0), LockState::Held);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.Release();
  });
  EXPECT_EQ(second.Take({dir_}, 5), LockState::Held);
  releaser.join();
  EXPECT_FALSE(first.Holds());
  {
    DirLock third;
    EXPECT_EQ(third.Take({dir_}, 0), LockState::Busy);
  }
  second.Release();
  DirLock fourth;
  EXPECT_EQ(fourth.Take({dir_}, 0), LockState::Held);
}

TEST_F(LockTest, OneDirectoryUnderTwoNamesIsLockedOnce) {
  DirLock both;
  // The same directory by two paths: a second flock on it would conflict
  // with the first and the lock could never be taken.
  EXPECT_EQ(both.Take({dir_, dir_ + "/other/..", other_}, 0), LockState::Held);
  DirLock again;
  EXPECT_EQ(again.Take({other_}, 0), LockState::Busy);
}

TEST_F(LockTest, AReadOnlyDirectoryIsLockedItself) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  ::chmod(other_.c_str(), 0555);
  DirLock first, second;
  ASSERT_EQ(first.Take({other_}, 0), LockState::Held);
  EXPECT_NE(::access((other_ + "/" + LockFileName).c_str(), F_OK), 0);
  EXPECT_EQ(second.Take({other_}, 0), LockState::Busy);
  first.Release();
  EXPECT_EQ(second.Take({other_}, 0), LockState::Held);
}

TEST_F(LockTest, AMissingDirectoryFails) {
  DirLock lock;
  EXPECT_EQ(lock.Take({dir_, dir_ + "/missing"}, 0), LockState::Failed);
  EXPECT_FALSE(lock.Holds());
  DirLock next;
  EXPECT_EQ(next.Take({dir_}, 0), LockState::Held);  // nothing left held
}

}  // namespace
