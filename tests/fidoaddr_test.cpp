// Reading addresses as a sysop types them.
#include "misc/fidoaddr.h"

#include <gtest/gtest.h>

namespace {

// Feeds address texts to ParseFidoAddr and writes the accepted ones back with FidoAddrText. Each
// row of the table becomes a test of its own, run by the one parameterized body. For a refused
// text only the refusal and the untouched target count, so its want and back are not looked at.
struct AddrCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* text;
  uint16_t defaultZone;
  bool ok;
  FidoAddr want;
  const char* back;  // the address written again
};

class FidoAddrTest : public ::testing::TestWithParam<AddrCase> {};

TEST_P(FidoAddrTest, ReadsOrRefuses) {
  const AddrCase& c = GetParam();
  // No accepted case expects a 9, so a part the parser fails to set shows up.
  FidoAddr got{9, 9, 9, 9};
  ASSERT_EQ(ParseFidoAddr(c.text, c.defaultZone, got), c.ok);
  if (!c.ok) {
    EXPECT_EQ(got.Zone, 9);  // left unchanged
    return;
  }
  EXPECT_EQ(got.Zone, c.want.Zone);
  EXPECT_EQ(got.Net, c.want.Net);
  EXPECT_EQ(got.Node, c.want.Node);
  EXPECT_EQ(got.Point, c.want.Point);
  EXPECT_EQ(FidoAddrText(got), c.back);
}

// The default zone serves only a text without a zone: 5020/1042 with 2 gives zone 2, but 0:250/99
// is refused despite it. 65536 must be refused, as 16 bits would wrap it to 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, FidoAddrTest,
    ::testing::Values(
        AddrCase{"Node", "2:250/99", 0, true, {2, 250, 99, 0}, "2:250/99"},
        AddrCase{"Point", "2:5020/1042.3", 0, true, {2, 5020, 1042, 3}, "2:5020/1042.3"},
        AddrCase{"PointZero", "1:100/5.0", 0, true, {1, 100, 5, 0}, "1:100/5"},
        AddrCase{"ShortInOwnZone", "5020/1042", 2, true, {2, 5020, 1042, 0}, "2:5020/1042"},
        AddrCase{"ShortPoint", "250/99.7", 2, true, {2, 250, 99, 7}, "2:250/99.7"},
        AddrCase{"ShortWithoutZone", "5020/1042", 0, false, {}, ""},
        AddrCase{"Largest", "65535:65535/65535.65535", 0, true, {65535, 65535, 65535, 65535},
                 "65535:65535/65535.65535"},
        AddrCase{"PartTooLarge", "2:65536/1", 0, false, {}, ""},
        AddrCase{"ZoneZero", "0:250/99", 2, false, {}, ""},
        AddrCase{"NoNode", "2:250", 0, false, {}, ""},
        AddrCase{"EmptyNode", "2:250/", 0, false, {}, ""},
        AddrCase{"EmptyPoint", "2:250/99.", 0, false, {}, ""},
        AddrCase{"Blank", "2:250/99 ", 0, false, {}, ""},
        AddrCase{"Sign", "2:-250/99", 0, false, {}, ""},
        AddrCase{"Domain", "2:250/99@fidonet", 0, false, {}, ""},
        AddrCase{"TwoDots", "2:250/99.1.2", 0, false, {}, ""},
        AddrCase{"Empty", "", 2, false, {}, ""},
        AddrCase{"Letters", "two:250/99", 0, false, {}, ""}),
    [](const ::testing::TestParamInfo<AddrCase>& info) { return std::string(info.param.name); });

}  // namespace
