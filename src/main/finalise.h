// Outbound packet finalisation: each feed's temporary packet gets its
// terminator and is placed under a free name in its outbound directory.
#pragma once

// Places every temporary packet of the run and ends the run: exit code 0,
// or 255 at the first packet that cannot be placed.
[[noreturn]] void FinalisePackets();

// Deletes the temporary packets of this run that hold no message (every
// message packed for the feed was held back and taken out again), so that
// they neither stop the next run nor go out empty.
void DropEmptyPackets();

// Moves a finished packet to OutPktFN without ever replacing a file there:
// 0 placed, 9 the name was taken meanwhile, otherwise a copy status (2 the
// packet cannot be read, 3 the target cannot be created, 4 a full disk).
int PlacePacket(const std::string& TmpPktFN, const std::string& OutPktFN);
