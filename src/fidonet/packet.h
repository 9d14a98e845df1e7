// Packet header and packed message header serialisation.
#pragma once
#include <cstddef>
#include <string>

#include "fidonet/records.h"

// The 58-byte packet header of the record: the packet type 2 at offset 18
// and zero auxiliary net, capability words and product data whatever the
// record holds.
std::string PacketHeader(const PktHeader& h);

// The packed message header of the record: type 2, the six words, then the
// date, addressee, sender and subject, each up to its first NUL and never
// longer than the packet format allows (19, 35, 35 and 71), each followed
// by one NUL.  The date is always 19 characters: a shorter one is padded
// with blanks.  37 to 178 bytes.
std::string PacketMessage(const PktMessage& m);
// The same, appended to out.
void AppendPacketMessage(const PktMessage& m, std::string& out);

// Reads a packed message header at p (len bytes available).  On success
// fills m and sets used to the header's length; false when the bytes do not
// hold a whole header of message type 2.
bool DecodePacketMessage(const unsigned char* p, size_t len, PktMessage& m, size_t& used);
