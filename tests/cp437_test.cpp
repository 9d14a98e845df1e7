// UTF-8 to code page 437: letters, box characters, what has no place.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

// Feeds UTF-8 texts to Utf8ToCp437 and compares the bytes, one named case per test.
struct Cp437Case {
  const char* name;
  std::string utf8, cp437;
};

class Cp437Test : public ::testing::TestWithParam<Cp437Case> {};

// A character without a place gives one "?" however long it is: the three bytes of the euro sign
// shrink to one. A broken sequence does the same, and the "c" after a lone C3 survives.
TEST_P(Cp437Test, Converts) { EXPECT_EQ(Utf8ToCp437(GetParam().utf8), GetParam().cp437); }

// Literals are split after a hex escape where the next letter or digit would be read as part of
// it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp437Test,
    ::testing::Values(
        Cp437Case{"Ascii", "Hello, world!\n", "Hello, world!\n"},
        Cp437Case{"Umlauts", "Gr\xC3\xBC\xC3\x9F" "e \xC3\x84rger", "Gr\x81\xE1" "e \x8Erger"},
        Cp437Case{"BoxCharacters", "\xE2\x95\x94\xE2\x95\x90\xE2\x96\x91", "\xC9\xCD\xB0"},
        Cp437Case{"PoundAndDegree", "\xC2\xA3" "5 20\xC2\xB0", "\x9C" "5 20\xF8"},
        Cp437Case{"NoPlaceForEuroOrCjk", "1\xE2\x82\xAC \xE4\xB8\xAD!", "1? ?!"},
        Cp437Case{"BrokenUtf8", "a\xFF" "b\xC3" "c\xE2\x82", "a?b?c?"},
        Cp437Case{"Emoji", "ok \xF0\x9F\x98\x80.", "ok ?."},
        Cp437Case{"Empty", "", ""},
        Cp437Case{"LongText", std::string(5000, 'x') + "\xC3\xA9", std::string(5000, 'x') + "\x82"}),
    [](const ::testing::TestParamInfo<Cp437Case>& info) { return std::string(info.param.name); });

}  // namespace
