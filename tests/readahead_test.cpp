// Reading messages ahead of the scan: every message handed over once, in
// folder order, whatever the reading found; nothing read after a failure;
// nothing left open when the scan stops early.
#include "netmail/readahead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "fidonet/bytes.h"
#include "pass_disk.h"
#include "platform/disk.h"
#include "scratch_dir.h"

namespace {

// The number of descriptors the process holds.
size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDir("readahead"); }
  void TearDown() override {
    SetDisk(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // Messages 1..count, each addressed to "Node <n>"; the listing names them
  // all, whether they were written or not.
  void Put(int count, const std::vector<int>& missing = {}, int pipe = 0) {
    for (int n = 1; n <= count; ++n) {
      entries_.push_back(MsgEntry{n, 0});
      const std::string path = dir_ + "/" + std::to_string(n) + ".MSG";
      if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
      if (n == pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        continue;
      }
      NetMsg m{};
      SetField(m.WhoTo, 36, "Node " + std::to_string(n));
      std::ofstream(path, std::ios::binary) << EncodeNetMsg(m) + "Text of " + std::to_string(n);
    }
  }
  std::string dir_;
  std::vector<MsgEntry> entries_;
};

// In a thread of its own, and read when asked (where no thread can be had).
TEST_F(ReadAheadTest, EveryMessageIsHandedOverInFolderOrder) {
  // More messages than the reader holds at once, with gaps and a pipe.
  Put(60, {7, 33}, 41);
  const size_t before = OpenDescriptors();
  for (bool ownThread : {true, false}) {
    SCOPED_TRACE(ownThread ? "own thread" : "read when asked");
    ReadAhead ahead(dir_, entries_, 2, ownThread);
    StoredMessage msg;
    for (const MsgEntry& e : entries_) {
      SCOPED_TRACE(e.Number);
      const bool opened = msg.Take(ahead.Next());
      ahead.Done();
      const bool expected = e.Number != 7 && e.Number != 33 && e.Number != 41;
      ASSERT_EQ(opened, expected);
      if (!opened) continue;
      EXPECT_EQ(msg.Path(), dir_ + "/" + e.Name());  // the name a kill erases
      EXPECT_EQ(FieldText(msg.Header().WhoTo, 36), "Node " + std::to_string(e.Number));
      EXPECT_EQ(msg.FirstText(), "Text of " + std::to_string(e.Number));
      EXPECT_EQ(msg.Header().Dest_Zone, 2);
      msg.Close();
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ReadAheadTest, AScanThatStopsEarlyLeavesNothingOpen) {
  Put(60);
  const size_t before = OpenDescriptors();
  {
    ReadAhead ahead(dir_, entries_, 2);
    StoredMessage msg;
    ASSERT_TRUE(msg.Take(ahead.Next()));
    ahead.Done();
    msg.Close();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Opening message 5 fails: it is handed over as a failure that the scan
// raises, and no message after it is opened.
class FailingOpenDisk : public PassDisk {
 public:
  int Open(const std::string& p, int f, mode_t m) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      opened_.push_back(p.substr(p.rfind('/') + 1));
    }
    if (p.ends_with("/5.MSG")) {
      errno = EIO;
      return -1;
    }
    return real_.Open(p, f, m);
  }
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> g(lock_);
    return opened_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> opened_;
};

TEST_F(ReadAheadTest, AFailureIsHandedOverAndNothingAfterItIsRead) {
  Put(40);
  FailingOpenDisk disk;
  SetDisk(&disk);
  {
    ReadAhead ahead(dir_, entries_, 2);
    StoredMessage msg;
    for (int n = 1; n <= 4; ++n) {
      ASSERT_TRUE(msg.Take(ahead.Next()));
      ahead.Done();
      msg.Close();
    }
    try {
      msg.Take(ahead.Next());
      ADD_FAILURE() << "a failed open was taken as read";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Errno, EIO);
    }
  }
  EXPECT_EQ(disk.Opened(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG"}));
}

}  // namespace
