// A netmail written on this system, as the stored message (*.MSG) that a
// tosser, an editor or the gateway reads: the 190-byte header, the kludges
// that carry zones, points, flags and the message id, then the text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "misc/fidoaddr.h"

// Everything a stored message says.  Texts are code page 437 bytes.
struct Letter {
  std::string From, To;   // at most 35 bytes each
  std::string Subject;    // at most 71 bytes
  FidoAddr Orig, Dest;
  uint16_t Attr = 0;      // attribute word; LOCAL is always added
  std::vector<std::string> Flags;  // words of the ^aFLAGS line, none for no line
  uint32_t Serial = 0;    // the serial number of the ^aMSGID line
  std::string Date;       // "DD Mon YY  HH:MM:SS"
  std::string Text;       // CR line ends, no NUL
};

// The widest texts the header's fields hold, a NUL after them.
constexpr size_t MaxNameLength = 35;
constexpr size_t MaxSubjectLength = 71;

// A text with every LF, and every CR LF pair, turned into the CR that
// ends a FidoNet line, NUL bytes (which would end the text) left out, and a
// CR after a last line that has none.
std::string FidoLines(std::string_view text);

// The bytes of the stored message: header, then ^aINTL (always), ^aFMPT and
// ^aTOPT for points, ^aFLAGS, ^aMSGID, the text and its NUL.  Fields that
// are too long are cut to their width.
std::string StoredLetter(const Letter& l);
