// Packet placement.
#include "main/finalise.h"

#include <string>

#include "fidonet/names.h"
#include "kit/files.h"
#include "kit/strings.h"
#include "log/log.h"
#include "platform/console.h"

namespace {

// The lines of a packet that could not be placed.
void LeftInPlace(const TempPacket& pkt, const std::string& OutPktFN) {
  const std::string size = Int_to_Str(File_Size(OutPktFN));
  const std::string q = "\"";
  Outlog('F', '?', "Problem moving temp outbound packet to " + OutPktFN + "!; " + size + "b");
  Outlog('F', '+', "Leaving temp packet " + q + pkt.Name() + q + " in current directory!");
  Outlog('F', ' ', "  Outbound packet name should be " + OutPktFN + ".");
  ConsoleLine("? Problem moving temp outbound packet to " + OutPktFN + "!; " + size + "b");
  ConsoleLine("+ Leaving temp packet " + q + pkt.Name() + q + " in current directory!");
  ConsoleLine("  Outbound packet name should be " + OutPktFN + ".");
  // FinalisePackets returns 255 straight after this function, so the closing lines are written
  // here.
  Outlog('F', '+', "Mail processing complete");
  ConsoleLine();
  ConsoleLine("Mail processing complete.");
}

// The lines of a packet placed whose temporary name could not be removed:
// that name is a second name of the placed packet, never a packet to move.
void PlacedTwice(const TempPacket& pkt, const std::string& OutPktFN) {
  const std::string q = "\"";
  Outlog('F', '?', "Temp packet " + q + pkt.Name() + q + " is placed but could not be removed!");
  Outlog('F', ' ', "  It is " + OutPktFN + ": delete it, do not move it.");
  ConsoleLine("? Temp packet " + q + pkt.Name() + q + " is placed but could not be removed!");
  ConsoleLine("  It is " + OutPktFN + ": delete it, do not move it.");
}

}  // namespace

// Works through the feeds in ascending order. At a failure the packets of lower feeds stay placed
// and those of higher feeds are not looked at.
int FinalisePackets(const Config& cfg, PacketTable& packets) {
  Outlog('F', '+', "Processing temporary packets");
  ConsoleLine("+ Processing temporary packets");
  // Comes before the loop, which finishes and places whatever is still open.
  DropEmptyPackets(packets);
  for (int n = 1; n <= MAXFEEDS; ++n) {
    TempPacket& pkt = packets[n];
    // An undefined feed is skipped and does not end the loop, so a packet of a later feed is still
    // reached.
    if (!cfg.Feeds[n].Defined || !pkt.IsOpen()) continue;
    // The terminator has to be in the packet before Place puts it where others can pick it up.
    pkt.Finish();
    std::string OutPktFN;
    PlaceStatus status;
    // Exist alone is not enough: another program can create the file between the check and the
    // placing. Place then answers Taken and a fresh name is drawn. Both loops rely on PacketName
    // giving a different name on a later call.
    do {
      do OutPktFN = cfg.Feeds[n].FTPOutPath + "/" + PacketName();
      while (Exist(OutPktFN));
      status = pkt.Place(OutPktFN);
    } while (status == PlaceStatus::Taken);
    // PlacedTwice counts as success, since the packet is in the outbound directory; just its
    // temporary name is left, and that gets its own warning after the normal lines.
    if (status != PlaceStatus::Placed && status != PlaceStatus::PlacedTwice) {
      LeftInPlace(pkt, OutPktFN);
      return 255;
    }
    const std::string size = Int_to_Str(File_Size(OutPktFN));
    Outlog('F', '*', "  Outbound Packet: " + OutPktFN + "; " + size + "b");
    ConsoleLine("*      Outbound Packet: " + OutPktFN + "; " + size + "b");
    if (status == PlaceStatus::PlacedTwice) PlacedTwice(pkt, OutPktFN);
  }
  ConsoleLine();
  return 0;
}
