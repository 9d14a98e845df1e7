// Outbound packet finalisation: each feed's temporary packet gets its
// terminator and is placed under a free name in its outbound directory.
#pragma once

#include "config/settings.h"
#include "netmail/feedpackets.h"

// Places every temporary packet of the run; the run's exit code: 0, or
// 255 at the first packet that cannot be placed (it is left in the
// current directory, with its lines).
int FinalisePackets(const Config& cfg, PacketTable& packets);
