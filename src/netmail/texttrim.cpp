// Text end trimming across chunks.
#include "netmail/texttrim.h"

#include <cstring>

void TextTrimmer::Feed(const char* data, size_t len, std::string& out) {
  if (ended_ || len == 0) return;
  if (held_) out.push_back(last_);
  held_ = false;
  const void* nul = std::memchr(data, '\0', len);
  if (nul != nullptr) {
    // The text ends here; the NUL and whatever follows it are no text.
    out.append(data, static_cast<size_t>(static_cast<const char*>(nul) - data));
    ended_ = true;
    return;
  }
  out.append(data, len - 1);
  held_ = true;
  last_ = data[len - 1];
}
