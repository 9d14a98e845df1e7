// Number and text helpers shared by every subsystem.  A blank is the space
// character only; tabs and other control characters are ordinary characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The low 16 bits, signed, of the number in S; 0 when S is no number.
int16_t StrToNum(std::string_view S);

// N in decimal, right-aligned in W (at most 10) columns, padded with "0".
std::string IntStr(int64_t N, int W);

// A byte as two upper-case hexadecimal digits.
std::string HexVal(uint8_t Bt);

// S without leading and trailing blanks.
std::string Trim(std::string_view S);

// True when S is not empty and all digits.
bool CheckNum(std::string_view S);

// S without one trailing "\" or "/".
std::string TrimPath(std::string_view S);

// Word N (1 = first) of S; a word ends before a blank or a semicolon.
std::string WordStr(std::string_view S, int N);

// S as a log or console line may show it: the control bytes 0x00-0x1F and
// 0x7F become "?", so that a name or subject from a message can neither
// break a line nor drive a terminal; printable and code page 437 bytes
// 0x80-0xFF stay.
std::string ShownText(std::string_view S);
