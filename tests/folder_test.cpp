// Message numbers from file names, and the netmail folder's listing.
#include "netmail/folder.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>


namespace {

// Checks how message files are recognized by name, first one name at a time through MessageNumber,
// then for a whole directory through FindHighMsg. The directory tests fill a scratch folder with
// small files and subdirectories, scan it into the shared listing L and compare its count, lowest
// and highest number and entries. A name with leading zeros counts as a message in the totals but
// stays out of the entries.
TEST(FolderTest, MessageNumberOfAName) {
  const struct {
    const char* Name;
    // -1 stands for a name that is no message. Numbers end at 2147483647, the largest 32-bit
    // signed value; one more gives -1 instead of wrapping.
    int64_t Number;
    bool LeadingZero;
  } cases[] = {
      {"12.MSG", 12, false},
      {"12.msg", 12, false},
      {"12.Msg", 12, false},
      {"0.MSG", 0, false},
      {"00.MSG", 0, true},
      {"0012.MSG", 12, true},
      {"000000000000012.MSG", 12, true},
      {"2147483647.MSG", 2147483647, false},
      {"2147483648.MSG", -1, false},
      {"99999999999.MSG", -1, false},
      {"LASTREAD.MSG", -1, false},
      {"1.2.MSG", -1, false},
      {"+12.MSG", -1, false},
      {"-1.MSG", -1, false},
      {"12 .MSG", -1, false},
      {".MSG", -1, false},
      {"12.MSGX", -1, false},
      {"12.MS", -1, false},
      {"12", -1, false},
      {"12.PKT", -1, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that never sets it fails.
    bool leadingZero = !c.LeadingZero;
    EXPECT_EQ(MessageNumber(c.Name, leadingZero), c.Number) << c.Name;
    // For a refused name the flag is left unchecked.
    if (c.Number >= 0) {
      EXPECT_EQ(leadingZero, c.LeadingZero) << c.Name;
    }
  }
}

class FolderScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("folder");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }
  // One byte is too short for a message header, so the expected counts rest on the names alone.
  void File(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
  void Dir(const std::string& name) { std::filesystem::create_directory(dir_ + "/" + name); }

  // Keeps the order of the listing, so comparing the result checks the sorting by number as well
  // as the names as spelled on disk.
  std::vector<std::pair<int32_t, std::string>> Listed() const {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const MsgEntry& e : L.Messages) out.emplace_back(e.Number, e.Name());
    return out;
  }

  std::string dir_;
  FolderListing L;  // the last listing
};

TEST_F(FolderScanTest, CountsTheNumberedMessages) {
  for (const char* n : {"5.msg", "1.MSG", "LASTREAD.MSG", "0012.MSG", "3.Msg", "README.TXT",
                        "2147483648.MSG", "40000.MSG", "1.2.MSG"})
    File(n);
  // Directories do not count: 50000.MSG would otherwise raise HighMsg above 40000. The pair 5.msg
  // and 5.MSG needs a file system that tells case apart.
  Dir("5.MSG");  // beside the file 5.msg
  Dir("50000.MSG");
  L = FindHighMsg(dir_);
  // Counted are 5.msg, 1.MSG, 0012.MSG, 3.Msg and 40000.MSG.
  EXPECT_EQ(L.ActiveMsgs, 5);
  EXPECT_EQ(L.LowMsg, 1);
  EXPECT_EQ(L.HighMsg, 40000);
  // 0012.MSG is counted and widens the range but is not read.
  EXPECT_EQ(Listed(), (std::vector<std::pair<int32_t, std::string>>{
                          {1, "1.MSG"}, {3, "3.Msg"}, {5, "5.msg"}, {40000, "40000.MSG"}}));
}

TEST_F(FolderScanTest, ALeadingZeroNameCanBeTheHighest) {
  File("3.MSG");
  File("0012.MSG");
  L = FindHighMsg(dir_);
  EXPECT_EQ(L.ActiveMsgs, 2);
  EXPECT_EQ(L.LowMsg, 3);
  EXPECT_EQ(L.HighMsg, 12);
  EXPECT_EQ(Listed(), (std::vector<std::pair<int32_t, std::string>>{{3, "3.MSG"}}));
}

TEST_F(FolderScanTest, FoldersWithoutMessages) {
  struct Case {
    const char* What;
    std::vector<const char*> Files;
    int32_t Active, Low, High;
    size_t Listed;
  };
  const Case cases[] = {
      {"empty folder", {}, 0, 0, 0, 0},
      {"no numbered name", {"LASTREAD.MSG", "NOTES.TXT"}, 0, 0, 0, 0},
      {"a lone 0.MSG", {"0.MSG"}, 1, 0, 0, 1},
      {"the largest number", {"2147483647.MSG", "1.MSG"}, 2, 1, 2147483647, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // SetUp runs once for the whole test, so the files of the previous case have to go here.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    for (const char* f : c.Files) File(f);
    L = FindHighMsg(dir_);
    // Only the count tells a lone 0.MSG from an empty folder, as both give 0 for the lowest and
    // highest number.
    EXPECT_EQ(L.ActiveMsgs, c.Active);
    EXPECT_EQ(L.LowMsg, c.Low);
    EXPECT_EQ(L.HighMsg, c.High);
    EXPECT_EQ(L.Messages.size(), c.Listed);
  }
}

TEST_F(FolderScanTest, AFolderThatCannotBeReadHoldsNoMessages) {
  File("1.MSG");
  L = FindHighMsg(dir_ + "/missing");
  EXPECT_EQ(L.ActiveMsgs, 0);
  EXPECT_EQ(L.LowMsg, 0);
  EXPECT_EQ(L.HighMsg, 0);
  EXPECT_TRUE(L.Messages.empty());
}

}  // namespace
