// Packet placement.
#include <string>

#include "main/finalise.h"

#include <cerrno>
#include <fcntl.h>

#include "config/feeds.h"
#include "fidonet/names.h"
#include "kit/files.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/program.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"
#include "platform/file.h"

int PlacePacket(const std::string& TmpPktFN, const std::string& OutPktFN) {
  Disk& disk = TheDisk();
  // Same file system: one rename that refuses an existing name, so a crash
  // at any moment leaves the packet in exactly one place.
  if (disk.RenameNoReplace(TmpPktFN, OutPktFN) == 0) {
    disk.SyncDir(DirectoryOf(OutPktFN));
    return 0;
  }
  if (errno == EEXIST) return 9;
  if (errno != EXDEV) return errno == ENOENT && !disk.Exists(TmpPktFN) ? 2 : 3;
  // Across file systems: an atomic copy, then the temporary packet goes.
  int status = CopyFile(TmpPktFN, OutPktFN, true);
  if (status == 3 && disk.Exists(OutPktFN)) return 9;
  if (status == 0) EraseOrFail(TmpPktFN);
  return status;
}

void DropEmptyPackets() {
  for (int n = 1; n <= MAXFEEDS; ++n) {
    FeedRec& f = AddressRec[n];
    if (!f.Defined || !f.TmpPktExists || f.TmpPktMsgs > 0) continue;
    EraseOrFail(f.TmpPktFN);
    f.TmpPktExists = false;
  }
}

void FinalisePackets() {
  Outlog('F', '+', "Processing temporary packets");
  ConsoleLine("+ Processing temporary packets");
  DropEmptyPackets();
  for (int n = 1; n <= MAXFEEDS; ++n) {
    FeedRec& f = AddressRec[n];
    if (!f.Defined || !f.TmpPktExists) continue;
    {
      FileHandle pkt = OpenOrFail(f.TmpPktFN, O_WRONLY | O_APPEND);
      pkt.Write(std::string(2, '\0'));
      pkt.Sync();
      pkt.Close();
    }
    std::string OutPktFN;
    int CopyStat;
    do {
      do OutPktFN = f.FTPOutPath + "/" + PacketName();
      while (Exist(OutPktFN));
      CopyStat = PlacePacket(f.TmpPktFN, OutPktFN);
    } while (CopyStat == 9);
    const std::string size = Int_to_Str(File_Size(OutPktFN));
    if (CopyStat == 0) {
      Outlog('F', '*', "  Outbound Packet: " + OutPktFN + "; " + size + "b");
      ConsoleLine("*      Outbound Packet: " + OutPktFN + "; " + size + "b");
      continue;
    }
    const std::string q = "\"";
    Outlog('F', '?', "Problem moving temp outbound packet to " + OutPktFN + "!; " + size + "b");
    Outlog('F', '+', "Leaving temp packet " + q + f.TmpPktFN + q + " in current directory!");
    Outlog('F', ' ', "  Outbound packet name should be " + OutPktFN + ".");
    ConsoleLine("? Problem moving temp outbound packet to " + OutPktFN + "!; " + size + "b");
    ConsoleLine("+ Leaving temp packet " + q + f.TmpPktFN + q + " in current directory!");
    ConsoleLine("  Outbound packet name should be " + OutPktFN + ".");
    Outlog('F', '+', "Mail processing complete");
    ConsoleLine();
    ConsoleLine("Mail processing complete.");
    Terminate(255);
  }
  ConsoleLine();
  Terminate(0);
}
