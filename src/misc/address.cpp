// Address text parts.
#include "misc/address.h"

// Cuts an address text into its parts and builds one from numbers. The four getters work on text
// alone and check nothing, so a missing separator yields whatever text is left rather than an
// error. AddrText goes the other way and writes its numbers through AppendNumber.
std::string GetZone(std::string_view A) {
  size_t c = A.find(':');
  return std::string(c == std::string_view::npos ? A : A.substr(0, c));
}

// "2:280/464.1" loses "2:" and is then cut at the slash, giving "280"; "280/464" gives the same.
std::string GetNet(std::string_view A) {
  size_t c = A.find(':');
  if (c != std::string_view::npos) A = A.substr(c + 1);
  size_t s = A.find('/');
  return std::string(s == std::string_view::npos ? A : A.substr(0, s));
}

std::string GetNode(std::string_view A) {
  size_t s = A.find('/');
  if (s != std::string_view::npos) A = A.substr(s + 1);
  size_t d = A.find('.');
  return std::string(d == std::string_view::npos ? A : A.substr(0, d));
}

// A caller must test for the dot itself: "2:280/464" comes back whole, not as "0" or empty.
std::string GetPoint(std::string_view A) {
  size_t d = A.find('.');
  return std::string(d == std::string_view::npos ? A : A.substr(d + 1));
}

namespace {

// Appends n in decimal.
void AppendNumber(std::string& out, long long n) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  const bool negative = n < 0;
  // Negating in unsigned arithmetic keeps the lowest long long, whose positive value does not fit
  // the signed type, from overflowing.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(n)
                                  : static_cast<unsigned long long>(n);
  // Digits are written backwards from the end of the buffer. The body runs before the test, so 0
  // gives "0" and not an empty text.
  do *--p = static_cast<char>('0' + v % 10);
  while (v /= 10);
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

}  // namespace

std::string AddrText(long long zone, long long net, long long node, long long point) {
  std::string out;
  out.reserve(24);
  AppendNumber(out, zone);
  out.push_back(':');
  AppendNumber(out, net);
  out.push_back('/');
  AppendNumber(out, node);
  out.push_back('.');
  AppendNumber(out, point);
  return out;
}
