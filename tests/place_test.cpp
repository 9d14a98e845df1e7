// Placing a file without replacing, on a disk that refuses each step in turn.
#include "kit/place.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "pass_disk.h"
#include "platform/disk.h"
#include "scratch_dir.h"

namespace {

// The real disk, except that the no-replace rename, the hard link, the
// unlink and the plain rename fail with a chosen errno (0: they work).
class RefusingDisk : public PassDisk {
 public:
  int noReplaceErr = 0, linkErr = 0, unlinkErr = 0, renameErr = 0;
  // Counted before the refusal is decided, so an attempt that is refused counts as well.
  int plainRenames = 0;

  explicit RefusingDisk(Disk& real) : PassDisk(real) {}
  int Unlink(const std::string& p) override { return Refuse(unlinkErr) ? -1 : real_.Unlink(p); }
  int Rename(const std::string& a, const std::string& b) override {
    ++plainRenames;
    return Refuse(renameErr) ? -1 : real_.Rename(a, b);
  }
  int RenameNoReplace(const std::string& a, const std::string& b) override {
    return Refuse(noReplaceErr) ? -1 : real_.RenameNoReplace(a, b);
  }
  int Link(const std::string& a, const std::string& b) override {
    return Refuse(linkErr) ? -1 : real_.Link(a, b);
  }

 private:
  // Sets errno only when it refuses. With err 0 it leaves errno alone, so a failure of the real
  // call is reported with its own errno.
  static bool Refuse(int err) {
    if (err == 0) return false;
    errno = err;
    return true;
  }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct PlaceCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
  // and digits.
  const char* name;
  int noReplaceErr, linkErr, unlinkErr;
  bool finalExists;  // the final name is taken before the placement
  bool lockGiven;    // a lock step is offered for the plain rename
  Placed outcome;
  int error;           // the errno reported with it (0: none)
  bool tempRemains;    // the temporary name still exists afterwards
  int plainRenames;    // how often the plain rename was tried
  // A row that leaves this out expects one lock per plain rename. PlainRenameFindsTheNameTaken
  // sets it to 1 beside 0 renames: the lock is taken, the final name turns out to exist, and no
  // rename is tried.
  int locks = plainRenames;  // how often the lock step was called
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {
 protected:
  void SetUp() override { dir_ = MakeScratchDir("place"); }
  void TearDown() override {
    SetDisk(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_P(PlaceTest, PlacesOrRefusesAndNeverReplaces) {
  const PlaceCase& c = GetParam();
  // TheDisk() is asked before SetDisk installs the wrapper, so the wrapper forwards to the disk
  // beneath it and not to itself.
  RefusingDisk disk(TheDisk());
  disk.noReplaceErr = c.noReplaceErr;
  disk.linkErr = c.linkErr;
  disk.unlinkErr = c.unlinkErr;
  const std::string temp = dir_ + "/.temp", final = dir_ + "/1.MSG";
  WriteAll(temp, "new message");
  if (c.finalExists) WriteAll(final, "old message");
  int locks = 0;
  std::function<bool()> lock = [&] {
    ++locks;
    return true;
  };
  // The wrapper is a local object, so it is installed just for the call and taken out again before
  // it goes out of scope.
  SetDisk(&disk);
  PlaceResult r = PlaceFile(temp, final, c.lockGiven ? lock : std::function<bool()>());
  SetDisk(nullptr);
  EXPECT_EQ(r.Outcome, c.outcome);
  // A row with error 0 leaves r.Error unchecked.
  if (c.error) {
    EXPECT_EQ(r.Error, c.error);
  }
  EXPECT_EQ(::access(temp.c_str(), F_OK) == 0, c.tempRemains);
  EXPECT_EQ(disk.plainRenames, c.plainRenames);
  EXPECT_EQ(locks, c.locks);
  // A name that was taken must keep its old bytes whatever the outcome. Otherwise Done and
  // Leftover both mean the new message is in place, and a failure must leave no final name behind.
  if (c.finalExists) {
    EXPECT_EQ(ReadAll(final), "old message");
  } else if (c.outcome == Placed::Done || c.outcome == Placed::Leftover) {
    EXPECT_EQ(ReadAll(final), "new message");
  } else {
    EXPECT_NE(::access(final.c_str(), F_OK), 0);
  }
}

constexpr Placed kDone = Placed::Done, kLeft = Placed::Leftover, kTaken = Placed::Taken,
                 kFailed = Placed::Failed;

// The rows follow the fallback order: no-replace rename, then link and unlink, then plain rename
// under the lock. EINVAL, ENOSYS or EOPNOTSUPP from the first step leads to the link, while EACCES
// and EXDEV end the placement. EPERM or EOPNOTSUPP from the link leads to the plain rename, while
// ENOSPC ends it. So {EINVAL, EPERM, 0} on a free name finishes as Done with one plain rename and
// one lock.
INSTANTIATE_TEST_SUITE_P(
    Steps, PlaceTest,
    ::testing::Values(
        PlaceCase{"RenameWorks", 0, 0, 0, false, true, kDone, 0, false, 0},
        PlaceCase{"RenameFindsTheNameTaken", 0, 0, 0, true, true, kTaken, EEXIST, true, 0},
        PlaceCase{"NoRenameFlagEinvalThenLink", EINVAL, 0, 0, false, true, kDone, 0, false, 0},
        PlaceCase{"NoRenameFlagEnosysThenLink", ENOSYS, 0, 0, false, true, kDone, 0, false, 0},
        PlaceCase{"LinkFindsTheNameTaken", EINVAL, 0, 0, true, true, kTaken, EEXIST, true, 0},
        PlaceCase{"LinkPlacedButTempStays", EOPNOTSUPP, 0, EBUSY, false, true, kLeft, EBUSY,
                  true, 0},
        PlaceCase{"LinksRefusedEpermThenPlainRename", EINVAL, EPERM, 0, false, true, kDone, 0,
                  false, 1},
        PlaceCase{"LinksRefusedEopnotsuppThenPlainRename", ENOSYS, EOPNOTSUPP, 0, false, true,
                  kDone, 0, false, 1},
        PlaceCase{"PlainRenameFindsTheNameTaken", EINVAL, EPERM, 0, true, true, kTaken, EEXIST,
                  true, 0, 1},
        PlaceCase{"NoLockNoPlainRename", EINVAL, EPERM, 0, false, false, kFailed, EPERM, true,
                  0},
        PlaceCase{"RenameFailsOtherwise", EACCES, 0, 0, false, true, kFailed, EACCES, true, 0},
        PlaceCase{"AcrossFileSystems", EXDEV, 0, 0, false, true, kFailed, EXDEV, true, 0},
        PlaceCase{"LinkFailsOtherwise", EINVAL, ENOSPC, 0, false, true, kFailed, ENOSPC, true,
                  0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterised fixture has no parameter, so GetParam() must not be called
// here.
TEST_F(PlaceTest, AFailedLockStopsThePlainRename) {
  RefusingDisk disk(TheDisk());
  disk.noReplaceErr = EINVAL;
  disk.linkErr = EPERM;
  const std::string temp = dir_ + "/.temp", final = dir_ + "/1.MSG";
  WriteAll(temp, "new message");
  SetDisk(&disk);
  // The lock step sets errno before it returns false, and that value must be the one reported, not
  // the EPERM left by the refused link.
  PlaceResult r = PlaceFile(temp, final, [] {
    errno = EWOULDBLOCK;
    return false;
  });
  SetDisk(nullptr);
  EXPECT_EQ(r.Outcome, Placed::Failed);
  EXPECT_EQ(r.Error, EWOULDBLOCK);
  EXPECT_EQ(disk.plainRenames, 0);
  EXPECT_EQ(ReadAll(temp), "new message");
}

}  // namespace
