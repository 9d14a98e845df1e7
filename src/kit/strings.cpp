// Kit string operations.
#include "kit/strings.h"

#include <algorithm>
#include <vector>


// Cuts, pads, compares and converts byte strings, with no state kept between calls. The number
// reading rests on ParseNumber: ReadNumber reduces its three results to a bool, and Str_to_Int
// wraps the value ReadNumber delivers to 16 bits. Only the space parts words, so a tab belongs to
// the word around it.
std::string ExtractWords(int StartWord, int NoWords, std::string_view Str) {
  if (StartWord < 1) StartWord = 1;
  int word = 0;
  size_t begin = std::string_view::npos;
  size_t i = 0;
  const size_t n = Str.size();
  // A count below 1 acts as 1; StartWord 2 with NoWords 2 gives lastWord 3.
  const int lastWord = StartWord + (NoWords > 0 ? NoWords : 1) - 1;
  while (i < n) {
    while (i < n && Str[i] == ' ') ++i;
    if (i >= n) break;
    ++word;
    if (word == StartWord) begin = i;
    while (i < n && Str[i] != ' ') ++i;
    if (word == lastWord) {
      // Ends here unless no word follows, then it runs to the end.
      size_t j = i;
      while (j < n && Str[j] == ' ') ++j;
      // For "a b  " word 2 comes back as "b  ", while word 1 is plain "a".
      if (j >= n) return std::string(Str.substr(begin));
      return std::string(Str.substr(begin, i - begin));
    }
  }
  // The text ran out before StartWord; substr would throw on npos.
  if (begin == std::string_view::npos) return "";
  return std::string(Str.substr(begin));
}

int WordCnt(std::string_view Str) {
  int count = 0;
  bool inWord = false;
  for (char c : Str) {
    if (c == ' ') {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

std::string Int_to_Str(int64_t Number) { return std::to_string(Number); }

// Value is written only on Fits, so on the other results the caller's variable keeps what it held.
NumberText ParseNumber(std::string_view S, int64_t& Value) {
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  if (i >= S.size()) return NumberText::None;
  bool negative = false;
  if (S[i] == '+' || S[i] == '-') {
    negative = S[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < S.size() && S[i] == '$') {
    hex = true;
    ++i;
  }
  if (i >= S.size()) return NumberText::None;
  uint64_t v = 0;
  bool tooLarge = false;
  for (; i < S.size(); ++i) {
    char c = S[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return NumberText::None;
    // Adding stops once v passes 32 bits, so v cannot wrap round to a small number; the loop still
    // goes on, because a bad character further along makes the result None, not TooLarge.
    if (!tooLarge) {
      v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
      tooLarge = v > 0xFFFFFFFFull;
    }
  }
  // Decimal -2147483648 fits but 2147483648 does not; hex may use all 32 bits, so "$FFFFFFFF"
  // gives 4294967295.
  if (tooLarge || (!hex && v > (negative ? 2147483648ull : 2147483647ull)))
    return NumberText::TooLarge;
  Value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return NumberText::Fits;
}

bool ReadNumber(std::string_view S, int64_t& Value) {
  return ParseNumber(S, Value) == NumberText::Fits;
}

int16_t Str_to_Int(std::string_view Str) {
  int64_t v;
  if (Str.empty() || !ReadNumber(Str, v)) return 0;
  // 40000 becomes -25536; a number ParseNumber finds TooLarge has already returned 0.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF));
}

std::string PadRight(std::string_view Str, int Size, char Pad) {
  if (Size <= 0) return "";
  size_t size = static_cast<size_t>(Size);
  // PadRight("7", 3, '0') gives "007", and "12345" at size 3 gives "123".
  if (Str.size() >= size) return std::string(Str.substr(0, size));
  return std::string(size - Str.size(), Pad) + std::string(Str);
}

std::string First(int N, std::string_view Str) {
  if (N <= 0) return "";
  return std::string(Str.substr(0, static_cast<size_t>(N)));
}

std::string Last(int N, std::string_view Str) {
  if (N <= 0) return "";
  size_t n = static_cast<size_t>(N);
  if (Str.size() <= n) return std::string(Str);
  return std::string(Str.substr(Str.size() - n));
}

std::string Upper(std::string_view Str) {
  std::string out(Str);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the table at a time: row[j] is the distance of a's first i
  // characters to b's first j.
  std::vector<size_t> row(b.size() + 1);
  // Reaching b's first j characters from an empty text takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is saved before it is overwritten, as the next column needs it as its
      // diagonal.
      const size_t above = row[j];
      // The three candidates are deleting a's character, inserting b's, and substituting, which
      // costs nothing when the two are equal.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}
