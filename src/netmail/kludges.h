// The kludges that complete a stored message's addresses and flags: the
// first ^aFLAGS, INTL, TOPT and FMPT within the first 255 bytes of the text.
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

// Reads the kludges of a window of text; zones default to mainZone, points
// to 0.  A value that is no number from 0 to 65535 reads as 0.
Kludges ParseKludges(std::string_view window, uint16_t mainZone);

// Completes the header: a zone of 0 or above 1000 from the kludges, the
// points always from the kludges.
void CompleteAddresses(NetMsg& m, const Kludges& k);
