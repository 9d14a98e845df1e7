// The end of a message text left out of the packet, wherever the reading
// chunks split the text: the text ends at its first NUL; a text without a
// NUL loses its last byte.
#include "netmail/texttrim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The text as it goes into the packet: up to its first NUL, or without its
// last byte when it holds no NUL.
std::string Reference(const std::string& text) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos) return text.substr(0, nul);
  return text.empty() ? "" : text.substr(0, text.size() - 1);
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
      {Lit("a\0b\0"), "a"},
      {Lit("Hi\r\0\x02\0From: Zone Coordinator\0"), "Hi\r"},
      {Lit("Hi\r\0tail without its own NUL"), "Hi\r"},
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

// Bytes after the first NUL never come out, in whichever chunk of the
// 16,000-byte reads the NUL falls, whatever follows it.
TEST(TextTrimTest, NothingAfterTheFirstNulInAnyChunk) {
  const std::string tail = Lit("\r\x02\0\x01\0From: Zone Coordinator\0Forged.\r\0");
  for (size_t nulAt : {size_t{0}, size_t{1}, size_t{15999}, size_t{16000}, size_t{16001},
                       size_t{31999}, size_t{32000}, size_t{40000}}) {
    std::string text(nulAt, 'x');
    text += '\0';
    text += tail;
    text += std::string(50000 - text.size(), 'y');
    std::string out = Trimmed(text, {16000, 16000, 16000});
    EXPECT_EQ(out, std::string(nulAt, 'x')) << "NUL at " << nulAt;
  }
}

TEST(TextTrimTest, AnySplitGivesTheSameEnd) {
  std::mt19937 rng(4711);
  // Texts mostly of NULs, and texts where a NUL is rare or missing.
  const std::string alphabets[] = {std::string("\0\0\0a\r", 5),
                                   std::string("\0aaaaaaaaaaaaaaaaaa\r", 20)};
  for (const std::string& alphabet : alphabets) {
    for (int round = 0; round < 3000; ++round) {
      std::string text(rng() % 40, ' ');
      for (char& c : text) c = alphabet[rng() % alphabet.size()];
      std::vector<size_t> sizes(rng() % 8);
      for (size_t& n : sizes) n = rng() % 7;  // zero-length chunks too
      const std::string want = Reference(text);
      ASSERT_EQ(Trimmed(text, sizes), want)
          << "text of " << text.size() << " bytes, round " << round;
    }
  }
}

}  // namespace
