// A fresh scratch directory for a unit test, under TMPDIR (or /tmp).
#pragma once
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

// Creates "nmgate-<what>-XXXXXX" and gives its path; the test removes it.
inline std::string MakeScratchDir(const std::string& what) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/nmgate-" + what + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a scratch directory");
  return buf.data();
}
