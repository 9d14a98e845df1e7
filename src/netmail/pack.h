// Packing a stored message into its feed's temporary packet: the packed
// message header, the text without its end, and the Via line.
#pragma once
#include <string>

#include "config/settings.h"
#include "fidonet/records.h"
#include "fidonet/temppkt.h"
#include "netmail/message.h"

// The packed message header's source for a stored message.
PktMessage PackedHeader(const NetMsg& m);

// True for an ARCmail notice (sender "ARCMAIL" in any case): it is not
// packed, only its files and its disposition follow.
bool IsArcmailNotice(const NetMsg& m);

// Packs messages for one scan; its buffer serves every message.
class MessagePacker {
 public:
  // The Via line names this system's primary address of cfg.
  explicit MessagePacker(const Config& cfg);

  // Appends the message as one whole packed message to pkt, reading the
  // rest of its text.
  void Pack(StoredMessage& msg, TempPacket& pkt);

 private:
  // Appends the Via line that ends every packed message, its closing NUL
  // included.
  void AppendViaLine();

  std::string viaHead_;  // "\r^aVia NMGATE v0.82 <address> on "
  std::string out_;      // the packed message being gathered
};
