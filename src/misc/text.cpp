// Number and text helpers.
#include "misc/text.h"

#include "kit/strings.h"

// Offers small, stateless conversions and text cuts that return new values and leave their input
// alone.
int16_t StrToNum(std::string_view S) { return Str_to_Int(S); }

std::string IntStr(int64_t N, int W) {
  if (W > 10) W = 10;
  std::string s = std::to_string(N);
  // W is a minimum: 7 in 2 columns becomes "07", while 123 in 2 columns keeps its three digits.
  // The blanks added here turn into zeros below.
  if (W > 0 && static_cast<int>(s.size()) < W) s.insert(0, static_cast<size_t>(W) - s.size(), ' ');
  if (s.size() > 10) s.resize(10);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string HexVal(uint8_t Bt) {
  static const char HexCnv[] = "0123456789ABCDEF";
  return std::string{HexCnv[Bt >> 4], HexCnv[Bt & 15]};
}

std::string Trim(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] == ' ') ++b;
  while (e > b && S[e - 1] == ' ') --e;
  return std::string(S.substr(b, e - b));
}

bool CheckNum(std::string_view S) {
  if (S.empty()) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TrimPath(std::string_view S) {
  // One separator goes, so "/" becomes empty and "a//" becomes "a/".
  if (!S.empty() && (S.back() == '\\' || S.back() == '/')) S.remove_suffix(1);
  return std::string(S);
}

std::string WordStr(std::string_view S, int N) {
  size_t i = 0;
  int count = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == ' ') ++i;
    if (i >= S.size()) break;
    ++count;
    // The first character is taken unexamined, so each round moves on. "a;b c" has the words "a",
    // "b" and "c".
    size_t start = i++;
    while (i < S.size() && S[i] != ' ' && S[i] != ';') ++i;
    if (count == N) return std::string(S.substr(start, i - start));
    ++i;  // past the blank or semicolon that ended the word
  }
  return "";
}

std::string ShownText(std::string_view S) {
  std::string out(S);
  for (char& c : out) {
    // Where char is signed, bytes from 0x80 would compare as negative and be replaced too.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}
