// The kit's file operations: existence, copying, sizes and the parts of a
// path.
#include <gtest/gtest.h>

#include "pass_disk.h"
#include "scratch_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

#include "kit/files.h"
#include "platform/disk.h"
#include "platform/fault.h"

namespace {

namespace fs = std::filesystem;

// A fresh scratch directory, removed with everything in it at the end.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("files");
  }
  void TearDown() override {
    SetDisk(nullptr);
    fs::remove_all(dir_);
  }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(P(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(P(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in a directory of the scratch area ("" for the top).
  std::set<std::string> Names(const std::string& sub = "") const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(sub.empty() ? dir_ : P(sub)))
      out.insert(e.path().filename().string());
    return out;
  }
  // Bytes that no short pattern repeats within one block of any size.
  static std::string Sample(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
  std::string dir_;
};

TEST_F(FilesTest, ExistFindsEntriesOfEveryKind) {
  Put("A.MSG", "x");
  Put(".hidden", "");
  fs::create_directory(P("SUB"));
  EXPECT_TRUE(Exist(P("A.MSG")));
  EXPECT_TRUE(Exist(P(".hidden")));
  EXPECT_TRUE(Exist(P("SUB")));
  EXPECT_FALSE(Exist(P("B.MSG")));
  EXPECT_FALSE(Exist(P("SUB/NONE")));
  EXPECT_FALSE(Exist(""));
}

TEST_F(FilesTest, CopyGivesAnExactDuplicateAndLeavesNoTemporaryFile) {
  // Empty, smaller than a block, exactly a block, and many blocks.
  for (size_t size : {0u, 5u, 2048u, 200001u}) {
    SCOPED_TRACE(size);
    fs::create_directory(P("out"));
    const std::string bytes = Sample(size);
    Put("src.bin", bytes);
    EXPECT_EQ(CopyFile(P("src.bin"), P("out/dst.bin")), CopyStatus::Copied);
    EXPECT_EQ(Get("out/dst.bin"), bytes);
    EXPECT_EQ(Get("src.bin"), bytes);
    EXPECT_EQ(Names("out"), std::set<std::string>{"dst.bin"});
    fs::remove_all(P("out"));
  }
}

TEST_F(FilesTest, CopyIsNotRedirectedByLinksPlantedUnderTemporaryNames) {
  // Links under the first temporary names this process would use, pointing
  // at a file elsewhere: the copy must neither follow nor replace them.
  fs::create_directory(P("out"));
  Put("victim", "precious");
  Put("src", "payload");
  for (int attempt = 0; attempt < 3; ++attempt)
    fs::create_symlink(P("victim"), P("out/.nmgate-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(attempt) + ".tmp"));
  EXPECT_EQ(CopyFile(P("src"), P("out/dst"), true), CopyStatus::Copied);
  EXPECT_EQ(Get("out/dst"), "payload");
  EXPECT_EQ(Get("victim"), "precious");
  EXPECT_EQ(Names("out").size(), 4u);  // the three links and the copy
}

TEST_F(FilesTest, CopyReplacesALongerTargetWhole) {
  Put("src", "new");
  Put("dst", std::string(5000, 'o'));
  EXPECT_EQ(CopyFile(P("src"), P("dst")), CopyStatus::Copied);
  EXPECT_EQ(Get("dst"), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"src", "dst"}));
}

TEST_F(FilesTest, CopyOfAFileOntoItselfUnderAnotherNameKeepsIt) {
  const std::string bytes = Sample(9000);
  Put("same", bytes);
  EXPECT_EQ(CopyFile(P("same"), dir_ + "/./same"), CopyStatus::Copied);
  EXPECT_EQ(Get("same"), bytes);
  EXPECT_EQ(Names(), std::set<std::string>{"same"});
}

TEST_F(FilesTest, CopyStatusesForNamesThatCannotBeUsed) {
  Put("src", "data");
  fs::create_directory(P("SUB"));
  struct Case {
    std::string from, to;
    CopyStatus want;
  } cases[] = {
      {P("src"), P("src"), CopyStatus::SameName},          // equal names: nothing copied
      {P("none"), P("none"), CopyStatus::SameName},        // equal names win over a missing source
      {P("none"), P("dst"), CopyStatus::CannotRead},         // missing source
      {P("SUB"), P("dst"), CopyStatus::CannotRead},          // a directory is no file to copy
      {"/dev/null", P("dst"), CopyStatus::CannotRead},       // nor is a device
      {P("src"), P("nodir/dst"), CopyStatus::CannotCreate},    // the target's directory is missing
      {P("src"), P("SUB"), CopyStatus::CannotCreate},          // a directory holds the target's name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFile(c.from, c.to), c.want) << c.from << " -> " << c.to;
    EXPECT_FALSE(Exist(P("dst"))) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Get("src"), "data");
  EXPECT_EQ(Names(), (std::set<std::string>{"src", "SUB"}));
  EXPECT_TRUE(Names("SUB").empty());
}

TEST_F(FilesTest, NoReplaceRefusesAnExistingTargetAndKeepsIt) {
  Put("src", "new");
  Put("dst", "old");
  EXPECT_EQ(CopyFile(P("src"), P("dst"), true), CopyStatus::CannotCreate);
  EXPECT_EQ(Get("dst"), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"src", "dst"}));
  EXPECT_EQ(CopyFile(P("src"), P("free"), true), CopyStatus::Copied);
  EXPECT_EQ(Get("free"), "new");
}

// The real disk, except that writes fail once a given number of bytes has
// been stored, with a given errno, optionally after one short write.
class FailingDisk : public PassDisk {
 public:
  FailingDisk(size_t allow, int err, bool shortFirst)
      : allow_(allow), err_(err), short_(shortFirst) {}
  ssize_t Write(int fd, const void* b, size_t n) override {
    if (stored_ >= allow_) {
      errno = err_;
      return -1;
    }
    size_t take = std::min(n, allow_ - stored_);
    if (short_ && take > 1) take /= 2;
    ssize_t put = real_.Write(fd, b, take);
    if (put > 0) stored_ += static_cast<size_t>(put);
    return put;
  }
  int RenameNoReplace(const std::string& a, const std::string& b) override {
    if (noReplaceErr) {
      errno = noReplaceErr;
      return -1;
    }
    return real_.RenameNoReplace(a, b);
  }

  int noReplaceErr = 0;  // the no-replace rename fails with it (0: it works)

 private:
  size_t allow_, stored_ = 0;
  int err_;
  bool short_;
};

TEST_F(FilesTest, AFullDiskIsStatusFourAndLeavesNothingBehind) {
  struct Case {
    size_t allow;
    int err;
    bool shortFirst;
  } cases[] = {
      {0, ENOSPC, false},     // not a byte fits
      {3000, ENOSPC, false},  // the disk fills in the middle of the copy
      {3000, ENOSPC, true},   // a short write first, then no space
      {3000, EDQUOT, false},  // the quota is used up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allow << " bytes, errno " << c.err);
    Put("src", Sample(10000));
    Put("old", "previous");
    FailingDisk disk(c.allow, c.err, c.shortFirst);
    SetDisk(&disk);
    EXPECT_EQ(CopyFile(P("src"), P("dst")), CopyStatus::DiskFull);
    EXPECT_EQ(CopyFile(P("src"), P("old")), CopyStatus::DiskFull);
    SetDisk(nullptr);
    EXPECT_EQ(Names(), (std::set<std::string>{"src", "old"}));
    EXPECT_EQ(Get("old"), "previous");
  }
}

// A file system without the no-replace rename: the copy is placed by a
// hard link, still never over an existing target.
TEST_F(FilesTest, NoReplaceWithoutTheRenameFlagStillRefusesAnExistingTarget) {
  Put("src", "new");
  Put("dst", "old");
  FailingDisk disk(SIZE_MAX, 0, false);
  disk.noReplaceErr = EINVAL;
  SetDisk(&disk);
  EXPECT_EQ(CopyFile(P("src"), P("dst"), true), CopyStatus::CannotCreate);
  EXPECT_EQ(CopyFile(P("src"), P("free"), true), CopyStatus::Copied);
  SetDisk(nullptr);
  EXPECT_EQ(Get("dst"), "old");
  EXPECT_EQ(Get("free"), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"src", "dst", "free"}));
}

TEST_F(FilesTest, AnotherWriteFailureIsFatalAndLeavesNothingBehind) {
  Put("src", Sample(10000));
  FailingDisk disk(3000, EIO, false);
  SetDisk(&disk);
  try {
    CopyFile(P("src"), P("dst"));
    ADD_FAILURE() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.Code, 101);
  }
  SetDisk(nullptr);
  EXPECT_EQ(Names(), std::set<std::string>{"src"});
}

TEST_F(FilesTest, FileSizeIsTheLengthOrMinusOne) {
  Put("empty", "");
  Put("small", "abc");
  Put("big", Sample(70000));
  fs::create_directory(P("SUB"));
  EXPECT_EQ(File_Size(P("empty")), 0);
  EXPECT_EQ(File_Size(P("small")), 3);
  EXPECT_EQ(File_Size(P("big")), 70000);
  EXPECT_EQ(File_Size(P("none")), -1);
  EXPECT_EQ(File_Size(P("SUB")), -1);
  EXPECT_EQ(File_Size(""), -1);
}

TEST(PathParts, DriveDirectoryNameAndExtension) {
  struct Case {
    std::string full, drive, dir, name, ext;
  } cases[] = {
      {"C:\\HUBDIR\\NMGATE.EXE", "C", "\\HUBDIR", "NMGATE", "EXE"},
      {"C:\\NMGATE.EXE", "C", "\\", "NMGATE", "EXE"},
      {"NMGATE.EXE", "", "", "NMGATE", "EXE"},
      {"c:\\hub\\dir\\x.cfg", "C", "\\hub\\dir", "x", "cfg"},
      {"D:FILE.TXT", "D", "", "FILE", "TXT"},
      {"\\OUT\\", "", "\\OUT", "", ""},
      {"LONGFILENAME.TEXT", "", "", "LONGFILE", "TEX"},
      {"ARC.TAR.GZ", "", "", "ARC", "TAR"},
      {"README", "", "", "README", ""},
      {"README.", "", "", "README", ""},
      {"", "", "", "", ""},
      // POSIX paths.
      {"/usr/bin/nmgate", "", "/usr/bin", "nmgate", ""},
      {"/nmgate", "", "/", "nmgate", ""},
      {"/srv/ftn/out/file.zip", "", "/srv/ftn/out", "file", "zip"},
      {"rel/dir/a.b", "", "rel/dir", "a", "b"},
      {"/srv/in/", "", "/srv/in", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(File_Drive(c.full), c.drive) << c.full;
    EXPECT_EQ(File_Directory(c.full), c.dir) << c.full;
    EXPECT_EQ(File_Name(c.full), c.name) << c.full;
    EXPECT_EQ(File_Ext(c.full), c.ext) << c.full;
  }
}

// A copy never has wider permission bits than its source.
TEST_F(FilesTest, ACopyIsNoWiderThanItsSource) {
  for (mode_t mode : {0640, 0600, 0444, 0664}) {
    SCOPED_TRACE(mode);
    Put("src", "bytes");
    ::chmod(P("src").c_str(), mode);
    ::unlink(P("dst").c_str());
    ASSERT_EQ(CopyFile(P("src"), P("dst"), true), CopyStatus::Copied);
    struct stat st;
    ASSERT_EQ(::stat(P("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777 & ~mode, 0u);
    EXPECT_EQ(Get("dst"), "bytes");
    ::chmod(P("src").c_str(), 0644);
  }
}

}  // namespace
