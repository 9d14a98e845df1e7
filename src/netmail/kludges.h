// The kludges that complete a stored message's addresses and flags, read
// from the first 255 bytes of the text: the first ^aFLAGS, and the first
// INTL, TOPT and FMPT line.
#pragma once
#include <cstdint>
#include <string_view>

#include "fidonet/records.h"

// What the kludge window says about a message.
struct Kludges {
  bool Immediate = false, TruncFileSent = false, DelFileSent = false, Direct = false,
       Locked = false;
  uint16_t DestZone = 0, OrigZone = 0, DestPoint = 0, OrigPoint = 0;
};

// The text of the first kludge line called `name` in the window, from the
// name up to, not including, the next CR (or the window's end); false when
// there is none.  A kludge line begins at the start of the window or right
// after a CR (line feeds after the CR are passed over); it holds ^A and the
// name, or the name alone as older editors wrote it, then a blank.  The
// same letters inside a line of text are no kludge.
bool KludgeLine(std::string_view window, std::string_view name, std::string_view& line);

// Reads the kludges of a window of text; zones default to mainZone, points
// to 0.  A value that is no number from 0 to 65535 reads as 0.
Kludges ParseKludges(std::string_view window, uint16_t mainZone);

// Completes the header: a zone of 0 or above 1000 from the kludges, the
// points always from the kludges.
void CompleteAddresses(NetMsg& m, const Kludges& k);
