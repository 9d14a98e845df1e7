// The program's own directory as the starting DefaultPath.
#include <gtest/gtest.h>

#include <string>

#include "main/driver.h"

namespace {

// Checks that ProgramDirectory cuts a path after its last separator, slash or backslash, and keeps
// that separator.
TEST(ProgramDirectory, DirectoryOfTheExecutableWithOneTrailingSeparator) {
  struct Case {
    std::string own, want;
  } cases[] = {
      {"/usr/bin/nmgate", "/usr/bin/"},
      {"/nmgate", "/"},
      {"nmgate", ""},
      {"bin/nmgate", "bin/"},
      {"/opt/ftn/bin/nmgate", "/opt/ftn/bin/"},
      {"C:\\HUBDIR\\NMGATE.EXE", "C:\\HUBDIR\\"},
      {"C:\\NMGATE.EXE", "C:\\"},
  };
  // A bare "nmgate" gives "", not "./", and "/nmgate" keeps the root.
  for (const Case& c : cases) EXPECT_EQ(ProgramDirectory(c.own), c.want) << c.own;
}

}  // namespace
