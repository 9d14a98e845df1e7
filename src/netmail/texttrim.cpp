// Text end trimming across chunks.
#include "netmail/texttrim.h"

void TextTrimmer::Feed(const char* data, size_t len, std::string& out) {
  if (len == 0) return;
  // The chunk's trailing NULs before its last byte.
  size_t z = 0;
  while (z + 1 < len && data[len - 2 - z] == '\0') ++z;
  if (z + 1 == len) {
    // All of the chunk but its last byte is NUL: the run of NULs may go on
    // from the bytes held back before.
    if (held_ && last_ == '\0') {
      zeros_ += 1 + z;
    } else {
      if (held_) {
        out.append(zeros_, '\0');
        out.push_back(last_);
      }
      zeros_ = z;
    }
  } else {
    if (held_) {
      out.append(zeros_, '\0');
      out.push_back(last_);
    }
    out.append(data, len - 1 - z);
    zeros_ = z;
  }
  held_ = true;
  last_ = data[len - 1];
}
