// Every file and directory under a directory with its kind, mode, size and
// bytes, so a test can tell that a run changed nothing at all there; and a
// copy of the example system into a sandbox.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace e2e {

// Path below the root -> "d 755" for a directory, "f 644 <bytes>" for a file,
// "l <target>" for a link.
inline std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    const std::string mode = std::to_string(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode)) {
      tree[rel] = "l " + fs::read_symlink(e.path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      tree[rel] = "d " + mode;
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      tree[rel] = "f " + mode + " " +
                  std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

// Copies the example system (configuration, netmail, files, outbound) into
// dir, which exists.
inline void CopyExample(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::copy(NMGATE_EXAMPLE_DIR, dir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(dir + "/demo.sh");
}

}  // namespace e2e
