// Temporary packet creation.
#include "fidonet/temppkt.h"

#include <cstring>
#include <fcntl.h>

#include "fidonet/packet.h"
#include "fidonet/records.h"
#include "kit/files.h"
#include "log/log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"
#include "platform/file.h"

void FillPacketHeader(const PacketEnds& feed, int year, int month, int day, int hour,
                      int minute, int second) {
  PH = PktHeader{};
  PH.OrigNode = feed.Node;
  PH.DestNode = feed.FTPNode;
  PH.Year = static_cast<uint16_t>(year);
  PH.Month = static_cast<uint16_t>(month - 1);
  PH.Day = static_cast<uint16_t>(day);
  PH.Hour = static_cast<uint16_t>(hour);
  PH.Minute = static_cast<uint16_t>(minute);
  PH.Second = static_cast<uint16_t>(second);
  PH.Baud = 9600;
  PH.Version = 2;
  PH.OrigNet = feed.Net;
  PH.DestNet = feed.FTPNet;
  PH.PCodeLo = 0xE7;
  PH.PRevMajor = 0;
  for (size_t i = 0; i < 8; ++i)
    PH.Password[i] = i < feed.PktPassword.size() ? feed.PktPassword[i] : '\0';
  PH.PCodeHi = 3;
  PH.PRevMinor = 82;
  PH.OrigZone = feed.Zone;
  PH.DestZone = feed.FTPZone;
  PH.OrigPoint = feed.Point;
  PH.DestPoint = feed.FTPPoint;
}

void MakeTempPacket(const std::string& FileName, const PacketEnds& feed) {
  ClockTime now = ClockNow();
  if (Exist(FileName)) {
    ConsoleLine("       Wait! Found old file! Please move manually!");
    ConsoleLine("       Then re-execute NMGATE.");
    Outlog('F', '!', "Oh no! There's an old file here! Move it please!");
    Outlog('F', ' ', "Filename: " + FileName + ".");
    Terminate(253);
  }
  // O_EXCL: a file that appeared since the check is never overwritten.
  FileHandle f = TryOpen(FileName, O_WRONLY | O_CREAT | O_EXCL);
  if (!f.IsOpen()) {
    ConsoleLine("Error: Unable to create/build temporary packet!");
    Terminate(253);
  }
  FillPacketHeader(feed, now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
  std::string header = PacketHeader();
  try {
    f.Write(header);
    f.Close();
  } catch (const FatalError&) {
    // A header that could not be written whole leaves no packet behind.
    if (f.IsOpen()) TheDisk().Close(f.Release());
    TheDisk().Unlink(FileName);
    throw;
  }
}
