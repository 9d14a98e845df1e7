// Creation of a feed's temporary packet in the current directory.
#pragma once
#include <cstdint>
#include <string>

// What a packet header needs of a feed: this system's AKA towards it, the
// feed's own address and the packet password.
struct PacketEnds {
  uint16_t Zone, Net, Node, Point;
  uint16_t FTPZone, FTPNet, FTPNode, FTPPoint;
  std::string PktPassword;
};

// Fills the shared header PH for the feed at the given clock reading.
void FillPacketHeader(const PacketEnds& feed, int year, int month, int day, int hour,
                      int minute, int second);

// Creates FileName holding just the 58-byte header for the feed.  A file of
// that name left from an earlier run, or one that cannot be created, ends
// the run with exit code 253 and its lines.
void MakeTempPacket(const std::string& FileName, const PacketEnds& feed);
