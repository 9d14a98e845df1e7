// Names and date texts derived from addresses and the clock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"

// Three base-36 digits of n (0..46655).
std::string base36(int n);

// kind "-POINT." base36(point) for a point, else kind "-" base36(zone)
// base36(net) "." base36(node).
std::string QName(char kind, uint16_t QZone, uint16_t QNet, uint16_t QNode, uint16_t QPoint);

// An outbound packet name "DDHHMMsh.PKT": day, hour, minute, the first digit
// of the seconds and of the hundredths as written without leading zero.
std::string PacketName(const ClockTime& t);
std::string PacketName();

// The FidoNet date text "05 Jul 96  09:05:07".
std::string MsgDateStamp(const ClockTime& t);
std::string MsgDateStamp();

// A feed's temporary packet name: the QName of its address, or when taken
// says that name is used by an earlier feed already, another 8.3 name
// derived only from the address, so a leftover from an earlier run is found.
std::string TempPacketName(uint16_t zone, uint16_t net, uint16_t node, uint16_t point,
                           const std::function<bool(const std::string&)>& taken);
