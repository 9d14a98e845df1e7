// Settings summary lines.
#include "main/summary.h"

#include "config/feeds.h"
#include "config/settings.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "misc/program.h"
#include "platform/console.h"

namespace {

// A summary row: the log line (unless mark is 0), then the console line.
void Row(char mark, const std::string& text) {
  if (mark) Outlog('F', mark, text);
  ConsoleLine(text);
}

}  // namespace

void SettingsSummary() {
  Row(' ', "Primary address................: " + AddrText(Zone, Net, Node, Point));
  Row(' ', "System Operator................: " + SysopName);
  Row(0, "Log file.......................: " + LogFName);
  Row(' ', "Network mail path..............: " + NetPath);
  if (!FTPInPath.empty()) Row(' ', "FTP inbound path...............: " + FTPInPath);
  for (int n = 1; n <= MAXFEEDS && AddressRec[n].Defined; ++n) {
    const FeedRec& f = AddressRec[n];
    Row(' ', "FTP Feed address #" + PadRight(Int_to_Str(n), 2, ' ') + " ..........: " +
                 AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint));
    Row(' ', "     Using AKA.................: " + AddrText(f.Zone, f.Net, f.Node, f.Point));
    Row(' ', "FTP outbound path..............: " + f.FTPOutPath);
    if (!f.FTPInPath.empty()) Row(' ', "FTP inbound path...............: " + f.FTPInPath);
    if (Debug) Row('!', "Temporary Outbound Packet Name.: " + f.TmpPktFN);
    if (f.Ignore_DIR) Row(' ', "Messages marked DIR for FTPFeed will be ignored.");
    if (f.Send_Crash) Row(' ', "Messages marked CRASH will be sent.");
    if (f.Send_IMM) Row(' ', "Messages marked IMMediate will be sent.");
  }
}

void MessageCount() {
  const std::string count =
      "Network mail directory contains: " + Int_to_Str(ActiveMsgs) + " messages";
  ConsoleLine();
  ConsoleWrite(count);
  Outlog('F', ' ', count);
  if (HighMsg > 0) {
    ConsoleLine(" numbered " + Int_to_Str(LowMsg) + " to " + Int_to_Str(HighMsg) + ".");
    ConsoleLine();
    Outlog('F', ' ', "numbered " + Int_to_Str(LowMsg) + " to " + Int_to_Str(HighMsg) + ".");
  }
}
