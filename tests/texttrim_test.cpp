// The end of a message text left out of the packet, wherever the reading
// chunks split the text.
#include "netmail/texttrim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The text as it goes into the packet: without its last byte and without
// the NUL bytes directly before that byte.
std::string Reference(const std::string& text) {
  if (text.empty()) return "";
  std::string out = text.substr(0, text.size() - 1);
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

// Feeds the text in chunks of the given sizes (the rest as a last chunk).
std::string Trimmed(const std::string& text, const std::vector<size_t>& sizes) {
  TextTrimmer t;
  std::string out;
  size_t at = 0;
  for (size_t n : sizes) {
    n = std::min(n, text.size() - at);
    t.Feed(text.data() + at, n, out);
    at += n;
  }
  t.Feed(text.data() + at, text.size() - at, out);
  t.Finish();
  return out;
}

template <size_t N>
std::string Lit(const char (&s)[N]) {
  return std::string(s, N - 1);
}

TEST(TextTrimTest, KnownTexts) {
  const struct {
    std::string Text;
    std::string Out;
  } cases[] = {
      {"", ""},
      {Lit("Hello\r\0"), "Hello\r"},
      {Lit("Hello\r\0\0\0"), "Hello\r"},
      {"Hello\r", "Hello"},
      {Lit("\0"), ""},
      {Lit("\0\0\0\0"), ""},
      {Lit("a\0b\0"), Lit("a\0b")},
      {Lit("a\0\0b"), "a"},
      {Lit("\0\0a"), ""},
  };
  for (const auto& c : cases) {
    for (size_t split = 0; split <= c.Text.size(); ++split) {
      EXPECT_EQ(Trimmed(c.Text, {split}), c.Out) << "split at " << split;
      EXPECT_EQ(Trimmed(c.Text, {split, 1, 0, 1}), c.Out) << "split at " << split;
    }
  }
}

TEST(TextTrimTest, TextsOfWholeReadingChunks) {
  std::string text(20000, 'x');
  text[19999] = '\0';
  text[19998] = '\0';
  EXPECT_EQ(Trimmed(text, {16000}), std::string(19998, 'x'));

  // A length of two whole chunks; the last read returns nothing.
  std::string two(32000, 'y');
  two[31999] = '\0';
  for (size_t i = 15990; i < 31999; ++i) two[i] = '\0';
  EXPECT_EQ(Trimmed(two, {16000, 16000}), std::string(15990, 'y'));
}

TEST(TextTrimTest, AnySplitGivesTheSameEnd) {
  std::mt19937 rng(4711);
  const char alphabet[] = {'\0', '\0', '\0', 'a', '\r'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = alphabet[rng() % sizeof alphabet];
    std::vector<size_t> sizes(rng() % 8);
    for (size_t& n : sizes) n = rng() % 7;  // zero-length chunks too
    const std::string want = Reference(text);
    ASSERT_EQ(Trimmed(text, sizes), want)
        << "text of " << text.size() << " bytes, round " << round;
  }
}

}  // namespace
