// String operations of the kit: words, numbers, padding, case.
// A word is a maximal run of characters other than the blank (space).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Words StartWord .. StartWord+NoWords-1 of Str with the blanks between them;
// runs to the end of Str (trailing blanks included) when no word follows the
// range; "" when Str has fewer than StartWord words.
std::string ExtractWords(int StartWord, int NoWords, std::string_view Str);

// The number of words in Str.
int WordCnt(std::string_view Str);

// Decimal digits with a leading "-" for a negative number.
std::string Int_to_Str(int64_t Number);

// What a text holds as a number: an optional sign and decimal digits (or
// "$" and hex digits) after leading blanks, nothing after them.
enum class NumberText { None, Fits, TooLarge };

// Reads such a number: Fits and its value when it fits in 32 bits (signed,
// for decimal); TooLarge when it has more digits than that; None when the
// text is no number.
NumberText ParseNumber(std::string_view S, int64_t& Value);

// True and the value when ParseNumber gives Fits.
bool ReadNumber(std::string_view S, int64_t& Value);

// 0 for an empty text, otherwise the low 16 bits, signed, of the number
// (0 when the text is no number).
int16_t Str_to_Int(std::string_view Str);

// Exactly Size characters: Str right-aligned and filled on the left with
// Pad, or cut to its first Size characters when longer.
std::string PadRight(std::string_view Str, int Size, char Pad);

// The first N characters of Str (all of it when shorter).
std::string First(int N, std::string_view Str);

// The last N characters of Str (all of it when shorter).
std::string Last(int N, std::string_view Str);

// a..z become A..Z; every other byte stays.
std::string Upper(std::string_view Str);

// The number of single-character insertions, deletions and substitutions
// that turn a into b.
size_t EditDistance(std::string_view a, std::string_view b);
