// Number and text helpers shared by every subsystem.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "misc/text.h"

namespace {

// The low sixteen bits are read as signed, so "$FFFF" and "65535" both give -1. A number beyond
// the signed 32-bit range gives 0, just like a text that is no number. Only blanks may lead; a tab
// makes the text invalid.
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

// The width is a minimum, so 123 in two places stays whole. A width above ten counts as ten: 5 in
// twelve places gets nine zeros, not eleven.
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

// A tab is no blank and stops the trimming, so " \tx " keeps its tab.
TEST(Trim, OnlyBlanksAtEitherEnd) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {" \tx ", "\tx"}, {"", ""},
      {"    ", ""},       {"abc", "abc"},     {" Creating system log", "Creating system log"},
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.text), c.want) << "\"" << c.text << "\"";
}

// Stricter than StrToNum: a sign or a blank anywhere fails, while leading zeros pass.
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

// Both slashes count as separators, whichever the platform. Just one is removed, so a doubled one
// leaves the other. A root loses its meaning: "/" becomes empty and "C:\" becomes "C:".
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

// Blanks before a word are skipped, and its first character is taken whatever it is. After that a
// blank or a semicolon ends the word and is used up. In "A;;B" the first semicolon ends "A", and
// the second begins word 2, which is ";B".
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

// Control bytes of a message's names and subject shown as "?" in log and
// console lines; printable and code page 437 bytes kept as they are.
TEST(ShownText, ControlBytesBecomeQuestionMarks) {
  struct Case {
    const char* What;
    std::string Text, Want;
  } cases[] = {
      {"plain", "Jane Roe", "Jane Roe"},
      {"empty", "", ""},
      {"CR LF forging a log line", "Jane\r\n! 12:00:00  Forged", "Jane?" "?! 12:00:00  Forged"},
      {"ESC sequence", "\x1B[2J\x1B]0;title\x07", "?[2J?]0;title?"},
      {"NUL, ^A and DEL", std::string("a\0b\x01" "c\x7F", 6), "a?b?c?"},
      {"tab and 0x1F", "\t\x1F", "??"},
      {"blank, tilde and high bytes kept", " ~\x80\x81\xE1\xFE\xFF", " ~\x80\x81\xE1\xFE\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.Text), c.Want) << c.What;
  // Every byte value: the length stays, and only 0x00-0x1F and 0x7F change.
  for (int b = 0; b < 256; ++b) {
    // Building the string by count keeps byte 0 as a string of length one.
    const std::string one(1, static_cast<char>(b));
    const bool control = b < 0x20 || b == 0x7F;
    EXPECT_EQ(ShownText(one), control ? "?" : one) << b;
  }
}

}  // namespace
