// Taking FidoNet address texts apart and writing addresses.
#include <gtest/gtest.h>

#include <string>

#include "misc/address.h"

namespace {

// Pins down what GetZone, GetNet, GetNode and GetPoint give for whole, partial and odd addresses,
// and how AddrText writes numbers.
TEST(AddressParts, EachLooksAtTheFirstSeparatorOnly) {
  struct Case {
    std::string a, zone, net, node, point;
  } cases[] = {
      {"2:250/123.4", "2", "250", "123", "4"},
      {"2:250/123", "2", "250", "123", "2:250/123"},
      {"250/123", "250/123", "250", "123", "250/123"},
      {"123", "123", "123", "123", "123"},
      {"2:-1/-1.-1", "2", "-1", "-1", "-1"},
      {"2:250/123.", "2", "250", "123", ""},
      {"1:2/3.", "1", "2", "3", ""},
      {"", "", "", "", ""},
      {"1:2:3/4/5.6.7", "1", "2:3", "4/5", "6.7"},
  };
  // A getter that misses its separator hands back what it has: the point of "2:250/123" is the
  // whole text, while "2:250/123." has an empty point.
  for (const Case& c : cases) {
    EXPECT_EQ(GetZone(c.a), c.zone) << "\"" << c.a << "\"";
    EXPECT_EQ(GetNet(c.a), c.net) << "\"" << c.a << "\"";
    EXPECT_EQ(GetNode(c.a), c.node) << "\"" << c.a << "\"";
    EXPECT_EQ(GetPoint(c.a), c.point) << "\"" << c.a << "\"";
  }
}

TEST(AddrText, PlainDecimalWithThePointAlwaysWritten) {
  EXPECT_EQ(AddrText(2, 250, 123, 0), "2:250/123.0");
  EXPECT_EQ(AddrText(2, 250, 99, 7), "2:250/99.7");
  EXPECT_EQ(AddrText(0, 0, 0, 0), "0:0/0.0");
  // 65535 must come out unsigned, not as -1.
  EXPECT_EQ(AddrText(32767, 32767, 65535, 1), "32767:32767/65535.1");
}

}  // namespace
