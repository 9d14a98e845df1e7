// UTF-8 to code page 437 through iconv, one unconvertible character at a
// time replaced so that the rest of the text still arrives.
#include "platform/cp437.h"

#include <cerrno>
#include <iconv.h>

namespace {

// The length of the UTF-8 sequence that starts at s[0]: its lead byte and
// the continuation bytes that follow it as they should (a sequence cut off
// by the end of the text counts as one character); 1 for a byte that
// starts no sequence.
size_t SequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
  size_t i = 1;
  while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The conversion of an iconv handle, or without one: ASCII as it is.
void Convert(iconv_t cd, std::string_view in, std::string& out) {
  while (!in.empty()) {
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      unsigned char c = static_cast<unsigned char>(in[0]);
      out += c < 0x80 ? static_cast<char>(c) : '?';
      in.remove_prefix(c < 0x80 ? 1 : SequenceLength(in));
      continue;
    }
    char buf[1024];
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    int err = errno;
    out.append(buf, static_cast<size_t>(op - buf));
    in.remove_prefix(in.size() - il);
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    out += '?';  // EILSEQ or EINVAL: a character with no place, or broken UTF-8
    in.remove_prefix(SequenceLength(in));
  }
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) {
  iconv_t cd = iconv_open("CP437", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  Convert(cd, utf8, out);
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}
