// The kit's string operations: words, numbers, padding, case.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/strings.h"

namespace {

// Words are numbered from 1 and only the space separates them. Blanks before the first wanted word
// are dropped. Those behind the last one stay only when no further word follows: "c  " keeps its
// two, while "1:2/3  4" loses the one before the 5.
TEST(ExtractWords, TakesTheWordRangeWithTheBlanksBetween) {
  struct Case {
    int start, count;
    std::string text, want;
  } cases[] = {
      {1, 1, "ROUTE-FOR 1:2/3  4", "ROUTE-FOR"},
      {2, 1, "ROUTE-FOR 1:2/3  4", "1:2/3"},
      {2, 2, "ROUTE-FOR 1:2/3  4 5", "1:2/3  4"},  // the two blanks as written
      {1, 1, "   lead", "lead"},
      // No word after the range: runs to the end, trailing blanks kept.
      {3, 1, "a b c  ", "c  "},
      {2, 1, "Joe Sysop Smith  ", "Sysop"},
      {2, 9, "one two three ", "two three "},
      {1, 1, "x", "x"},
      // Fewer words than the start, or nothing at all.
      {3, 1, "a b", ""},
      {2, 1, "a   ", ""},
      {1, 1, "", ""},
      {1, 1, "    ", ""},
      // A tab is no blank.
      {1, 1, "a\tb c", "a\tb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtractWords(c.start, c.count, c.text), c.want)
        << c.start << "," << c.count << " of \"" << c.text << "\"";
}

// Neither a tab nor a semicolon splits a word here, so "KFS;TFS x" counts as two. WordStr, by
// contrast, ends a word at a semicolon.
TEST(WordCnt, CountsRunsOfNonBlanks) {
  struct Case {
    std::string text;
    int want;
  } cases[] = {
      {"", 0},         {"     ", 0},   {"a", 1},          {"  a  ", 1},
      {"a b", 2},      {"a   b  c", 3}, {"a\tb", 1},       {"KFS;TFS x", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WordCnt(c.text), c.want) << "\"" << c.text << "\"";
}

// The lowest 32-bit value is spelled as a subtraction because the minus is applied after the
// literal, and 2147483648 does not fit a 32-bit int.
TEST(Int_to_Str, PlainDecimalWithMinusOnly) {
  struct Case {
    int64_t n;
    std::string want;
  } cases[] = {
      {0, "0"},        {7, "7"},        {-1, "-1"},  {32768, "32768"},
      {2147483647, "2147483647"},       {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(Int_to_Str(c.n), c.want);
}

// A sign goes before the dollar, so "-$10" is -16. Leading blanks pass, trailing ones do not. The
// limits differ by notation: decimal must fit a signed 32-bit number, while hex runs up to
// $FFFFFFFF, which is 4294967295 and needs the 64-bit result.
TEST(ReadNumber, AcceptsSignDigitsOrDollarHexAfterBlanks) {
  struct Case {
    std::string text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-1", true, -1},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"65535", true, 65535},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648LL},
      {"$FFFFFFFF", true, 4294967295LL},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"12 ", false, 0},
      {"1:2", false, 0},
      {"abc", false, 0},
      {"$1G", false, 0},
      {"1F", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int64_t v = -12345;
    bool ok = ReadNumber(c.text, v);
    EXPECT_EQ(ok, c.ok) << "\"" << c.text << "\"";
    // The value counts only on success; what a refused text leaves in v is left open here.
    if (c.ok && ok) {
      EXPECT_EQ(v, c.value) << "\"" << c.text << "\"";
    }
  }
}

// The text is read in the 32-bit range and its low sixteen bits are then taken as signed: 40000
// becomes 40000 - 65536 = -25536, and 65536 becomes 0. A result of 0 therefore does not tell a bad
// text from a real zero.
TEST(Str_to_Int, LowSixteenBitsSignedOrZero) {
  struct Case {
    std::string text;
    int16_t want;
  } cases[] = {
      {"", 0},        {"0", 0},          {"123", 123},     {" 42", 42},
      {"42 ", 0},     {"-1", -1},        {"$1F", 31},      {"65535", -1},
      {"40000", -25536}, {"65536", 0},   {"32767", 32767}, {"32768", -32768},
      {"abc", 0},     {"-2147483648", 0}, {"2147483648", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_to_Int(c.text), c.want) << "\"" << c.text << "\"";
}

// The text ends up at the right edge with the padding in front. One that is too long keeps its
// left part, so "12345" in four places gives "1234" and a number loses its low digits.
TEST(PadRight, FillsOnTheLeftOrCutsToTheWidth) {
  struct Case {
    std::string text;
    int size;
    char pad;
    std::string want;
  } cases[] = {
      {"1", 2, ' ', " 1"},      {"12", 2, ' ', "12"},      {"7", 4, ' ', "   7"},
      {"5", 2, '0', "05"},      {"", 2, '0', "00"},        {"123", 2, ' ', "12"},
      {"12345", 4, ' ', "1234"}, {"96", 2, '0', "96"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PadRight(c.text, c.size, c.pad), c.want)
        << "\"" << c.text << "\" in " << c.size;
}

TEST(FirstAndLast, TakeNCharactersOrAllWhenShorter) {
  struct Case {
    int n;
    std::string text, first, last;
  } cases[] = {
      {3, "Thursday", "Thu", "day"},
      {2, "1996", "19", "96"},
      {8, "ab", "ab", "ab"},
      {2, "ab", "ab", "ab"},
      {0, "abc", "", ""},
      {3, "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(First(c.n, c.text), c.first) << c.n << " of \"" << c.text << "\"";
    EXPECT_EQ(Last(c.n, c.text), c.last) << c.n << " of \"" << c.text << "\"";
  }
}

TEST(Upper, AsciiLettersOnlyLengthKept) {
  EXPECT_EQ(Upper("route-for All myzone 1:2/3"), "ROUTE-FOR ALL MYZONE 1:2/3");
  const std::string high = "\x81\x82\x84\xA4\xE1";
  EXPECT_EQ(Upper("a" + high + "z"), "A" + high + "Z");
  // The explicit length of 3 carries the NUL into the string; built from the bare literal it would
  // end after the "a".
  EXPECT_EQ(Upper(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(Upper(""), "");
}

TEST(Upper, OnlyAsciiLettersChange) {
  EXPECT_EQ(Upper("nmgate.cfg -c Zz09"), "NMGATE.CFG -C ZZ09");
  EXPECT_EQ(Upper(""), "");
  // Code page 437 letters of the upper half stay as they are.
  const std::string high = "\x81\x84\xE1\x94{`";
  // The backquote and the brace are the neighbours of "a" and "z" in ASCII, so a range check off
  // by one at either end shows up here.
  EXPECT_EQ(Upper(high), high);
}

// Inserting, deleting or replacing one character costs 1. Swapping two neighbours has no price of
// its own and costs 2, as in NOKSF and NOKFS. From "kitten" to "sitting" it takes two replacements
// and one insertion.
TEST(EditDistance, CountsSingleCharacterEdits) {
  struct Case {
    const char *a, *b;
    size_t want;
  } cases[] = {{"", "", 0},          {"ROUTE_FOR", "ROUTE-FOR", 1}, {"FTPOUT", "FTPOUTT", 1},
               {"NOKSF", "NOKFS", 2}, {"", "END", 3},              {"SYSOP", "", 5},
               {"kitten", "sitting", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.want) << c.a << " / " << c.b;
    // The distance must be the same with the arguments exchanged.
    EXPECT_EQ(EditDistance(c.b, c.a), c.want) << c.b << " / " << c.a;
  }
}

}  // namespace
