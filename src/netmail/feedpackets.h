// The temporary packets of a run, one a feed, made on the feed's first
// exported message.  A packet name already taken in the current directory
// is a leftover of an earlier run: the run stops with 253 so that nothing
// is mixed into it.
#pragma once
#include <array>

#include "config/feeds.h"
#include "fidonet/temppkt.h"

// Entry n is feed n's packet; entry 0 is unused.
using PacketTable = std::array<TempPacket, MAXFEEDS + 1>;

// Feed n's open packet, created with its header when it has none yet.  A
// leftover under its name, or a packet that cannot be created, ends the
// run with exit code 253 and its lines.
TempPacket& FeedPacket(PacketTable& packets, int n, const FeedRec& feed,
                       const PlainRenameCheck& plainRenameOk = {});

// Deletes the temporary packets of this run that hold no message (every
// message packed for the feed was held back and taken out again), so that
// they neither stop the next run nor go out empty.
void DropEmptyPackets(PacketTable& packets);
