// FNV-1a, the one hash of the program: stable across builds and load
// addresses, for call-site numbers and names derived from addresses.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t FnvOffset = 2166136261u;

// Folds bytes into an FNV-1a hash value.
inline uint32_t FnvBytes(uint32_t h, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// Folds the four bytes of a number, low byte first.
inline uint32_t FnvWord(uint32_t h, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  return FnvBytes(h, b, 4);
}
