// Number and text helpers shared by every subsystem.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "misc/text.h"

namespace {

TEST(StrToNum, SignedSixteenBitsOrZero) {
  struct Case {
    std::string text;
    int16_t want;
  } cases[] = {
      {" 42", 42},    {"42 ", 0},        {"$1F", 31},     {"$1f", 31},   {"-1", -1},
      {"65535", -1},  {"40000", -25536}, {"", 0},         {"0", 0},      {"abc", 0},
      {"12 ", 0},     {"1:2", 0},        {"+5", 5},       {"-", 0},      {"$", 0},
      {"   ", 0},     {"\t7", 0},        {"2147483648", 0}, {"$FFFF", -1}, {"32767", 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToNum(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(IntStr, ZeroPaddedToTheWidthAtMostTen) {
  struct Case {
    int64_t n;
    int width;
    std::string want;
  } cases[] = {
      {7, 2, "07"},           {123, 2, "123"},          {5, 0, "5"},
      {0, 2, "00"},           {32767, 0, "32767"},      {5, 12, "0000000005"},
      {59, 2, "59"},          {2147483647, 0, "2147483647"}, {40000, 4, "40000"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntStr(c.n, c.width), c.want) << c.n << "," << c.width;
}

TEST(HexVal, TwoUpperCaseDigits) {
  struct Case {
    uint8_t b;
    std::string want;
  } cases[] = {{171, "AB"}, {5, "05"}, {0, "00"}, {255, "FF"}, {0x1A, "1A"}, {0xE0, "E0"}};
  for (const Case& c : cases) EXPECT_EQ(HexVal(c.b), c.want) << int(c.b);
}

TEST(Trim, OnlyBlanksAtEitherEnd) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {" \tx ", "\tx"}, {"", ""},
      {"    ", ""},       {"abc", "abc"},     {" Creating system log", "Creating system log"},
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(CheckNum, NonEmptyAndDigitsOnly) {
  struct Case {
    std::string text;
    bool want;
  } cases[] = {
      {"", false},  {"0012", true}, {"12a", false}, {"7", true},
      {"-1", false}, {"+1", false}, {" 1", false},  {"1 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckNum(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(TrimPath, DropsOneTrailingSeparator) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"C:\\OUT\\", "C:\\OUT"},   {"C:\\OUT\\\\", "C:\\OUT\\"}, {"C:\\", "C:"},
      {"\\", ""},                 {"", ""},                     {"C:\\OUT", "C:\\OUT"},
      {"/srv/out/", "/srv/out"},  {"/srv/out//", "/srv/out/"},  {"/", ""},
      {"/srv/out", "/srv/out"},   {"out\\/", "out\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimPath(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(WordStr, BlanksAndSemicolonsEndWords) {
  struct Case {
    std::string text;
    int n;
    std::string want;
  } cases[] = {
      {"ROUTE-FOR 1:2/3  4", 3, "4"},
      {"ROUTE-FOR 1:2/3  4", 1, "ROUTE-FOR"},
      {"ROUTE-FOR 1:2/3  4", 2, "1:2/3"},
      {"A;B", 2, "B"},
      {"A;B", 1, "A"},
      {"A ;B", 2, ";B"},
      {"A;;B", 2, ";B"},
      {"  A", 1, "A"},
      {"A B", 3, ""},
      {"", 1, ""},
      {"A ; B", 2, ";"},
      {"A ; B", 3, "B"},
      {"SYSOP Joe;comment", 2, "Joe"},
      {"SYSOP Joe;comment", 3, "comment"},
      {"a\tb c", 1, "a\tb"},
      {"last  ", 1, "last"},
      {"last  ", 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordStr(c.text, c.n), c.want) << "word " << c.n << " of \"" << c.text << "\"";
}

// Every control byte and DEL shown as "?"; printable and code page 437
// bytes kept, the length unchanged.
TEST(ShownText, ControlBytesBecomeQuestionMarks) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = ShownText(all);
  ASSERT_EQ(shown.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 0x20 || b == 0x7F;
    EXPECT_EQ(shown[b], control ? '?' : static_cast<char>(b)) << b;
  }
  EXPECT_EQ(ShownText("Bob\r\n: 12:00:00  forged\x1b[2J\x07"), "Bob??: 12:00:00  forged?[2J?");
  EXPECT_EQ(ShownText("J\x81rgen \xE1"), "J\x81rgen \xE1");
}

}  // namespace
