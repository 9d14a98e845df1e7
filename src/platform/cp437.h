// Text from the outside world (UTF-8) turned into the code page 437 bytes
// that FidoNet messages carry.
#pragma once
#include <string>
#include <string_view>

// The code page 437 bytes of a UTF-8 text.  A character that code page 437
// has no place for, and a byte that is no part of valid UTF-8, becomes "?".
std::string Utf8ToCp437(std::string_view utf8);
