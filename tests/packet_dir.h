// A scratch directory with a log for the tests of temporary packets, and
// the feed they are made for.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fidonet/temppkt.h"
#include "log/log.h"
#include "scratch_dir.h"

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// AKA 2:250/123.1 towards the feed 3:251/99.7.
inline PacketEnds Feed(const std::string& password) {
  return PacketEnds{2, 250, 123, 1, 3, 251, 99, 7, password};
}

// The scratch directory, with an empty log in it while the test runs.
class PacketDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("temppkt");
    savedLog_ = LogFile;
    LogFile = dir_ + "/TEST.LOG";
    WriteAll(LogFile, "");
  }
  void TearDown() override {
    LogFile = savedLog_;
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::string savedLog_;
};
