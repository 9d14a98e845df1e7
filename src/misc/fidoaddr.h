// A FidoNet address as a sysop types it: zone:net/node or zone:net/node.point,
// or the short forms net/node[.point] in this system's zone.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The four parts of an address.
struct FidoAddr {
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;
};

// Reads an address: every part plain decimal digits from 0 to 65535, the
// zone from 1; a short form takes defaultZone, and is refused when that is
// 0.  False, out unchanged, for anything else (blanks included).
bool ParseFidoAddr(std::string_view text, uint16_t defaultZone, FidoAddr& out);

// zone:net/node, with ".point" only for a point.
std::string FidoAddrText(const FidoAddr& a);
