// Making the run's temporary packets.
#include "netmail/feedpackets.h"

#include "kit/files.h"
#include "log/log.h"
#include "platform/console.h"
#include "platform/fault.h"

TempPacket& FeedPacket(PacketTable& packets, int n, const FeedRec& f,
                       const PlainRenameCheck& plainRenameOk) {
  TempPacket& pkt = packets[n];
  // An open entry goes back before the disk is asked: once this run has created the packet, its
  // own file bears TmpPktFN and would otherwise be taken for a leftover at the feed's second
  // message.
  if (pkt.IsOpen()) return pkt;
  if (Exist(f.TmpPktFN)) {
    ConsoleLine("       Wait! Found old file! Please move manually!");
    ConsoleLine("       Then re-execute NMGATE.");
    Outlog('F', '!', "Oh no! There's an old file here! Move it please!");
    Outlog('F', ' ', "Filename: " + f.TmpPktFN + ".");
    Terminate(253);
  }
  const PacketEnds ends{f.Zone,    f.Net,    f.Node,    f.Point,      f.FTPZone,
                        f.FTPNet, f.FTPNode, f.FTPPoint, f.PktPassword};
  if (!pkt.Create(f.TmpPktFN, ends, plainRenameOk)) {
    ConsoleLine("Error: Unable to create/build temporary packet!");
    Terminate(253);
  }
  return pkt;
}

void DropEmptyPackets(PacketTable& packets) {
  // Feeds that exported nothing have no open packet, so the walk passes over their entries and can
  // cover the whole table.
  for (TempPacket& pkt : packets)
    if (pkt.IsOpen() && pkt.Messages() == 0) pkt.Discard();
}
