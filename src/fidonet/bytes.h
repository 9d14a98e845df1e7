// Little-endian words at named offsets, and fixed-width text fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The 16-bit word stored low byte first at p.
inline uint16_t GetWord(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Stores a 16-bit word low byte first at p.
inline void PutWord(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Appends a 16-bit word low byte first.
inline void AppendWord(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The text of a fixed-width field: its bytes up to the first NUL, or all of
// them when it holds none.
inline std::string FieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

// Fills a fixed-width field with a text, NUL-padded, cut to the width.
inline void SetField(char* field, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i) field[i] = i < text.size() ? text[i] : '\0';
}
