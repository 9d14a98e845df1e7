// Strict reading and writing of FidoNet addresses.
#include "misc/fidoaddr.h"

namespace {

// Reads one part: 1 to 5 digits, at most 65535.
bool Part(std::string_view s, uint16_t& v) {
  // The length limit keeps n at 99999 or less, so the sum cannot overflow before the range check.
  // It also refuses long zero padding such as "000001".
  if (s.empty() || s.size() > 5) return false;
  uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 65535) return false;
  v = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

// Peels the text from the left: "2:280/464.1" gives zone 2, then net 280 up to the slash, then
// node 464 and point 1. A stray separator or blank ends up inside a part and fails its digit
// check.
bool ParseFidoAddr(std::string_view text, uint16_t defaultZone, FidoAddr& out) {
  FidoAddr a;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    a.Zone = defaultZone;
  } else if (!Part(text.substr(0, colon), a.Zone)) {
    return false;
  } else {
    text.remove_prefix(colon + 1);
  }
  size_t slash = text.find('/');
  // One zone test covers both a typed "0:" and a default zone of 0.
  if (a.Zone == 0 || slash == std::string_view::npos || !Part(text.substr(0, slash), a.Net))
    return false;
  text.remove_prefix(slash + 1);
  size_t dot = text.find('.');
  // Without a dot, substr takes the rest of the text as the node and Point keeps its 0. "280/464."
  // is refused, because its point part is empty.
  if (!Part(text.substr(0, dot), a.Node)) return false;
  if (dot != std::string_view::npos && !Part(text.substr(dot + 1), a.Point)) return false;
  out = a;
  return true;
}

std::string FidoAddrText(const FidoAddr& a) {
  std::string s = std::to_string(a.Zone) + ":" + std::to_string(a.Net) + "/" +
                  std::to_string(a.Node);
  if (a.Point) {
    s += '.';
    s += std::to_string(a.Point);
  }
  return s;
}
