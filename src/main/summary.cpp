// Settings summary lines.
#include "main/summary.h"

#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "platform/console.h"

namespace {

// A summary row: the log line (unless mark is 0), then the console line.
void Row(char mark, const std::string& text) {
  if (mark) Outlog('F', mark, text);
  ConsoleLine(text);
}

}  // namespace

void SettingsSummary(const Config& cfg, const RunOptions& opts) {
  Row(' ', "Primary address................: " + AddrText(cfg.Zone, cfg.Net, cfg.Node, cfg.Point));
  Row(' ', "System Operator................: " + cfg.SysopName);
  Row(0, "Log file.......................: " + cfg.LogFName);
  Row(' ', "Network mail path..............: " + cfg.NetPath);
  if (!cfg.FTPInPath.empty()) Row(' ', "FTP inbound path...............: " + cfg.FTPInPath);
  for (int n = 1; n <= MAXFEEDS && cfg.Feeds[n].Defined; ++n) {
    const FeedRec& f = cfg.Feeds[n];
    Row(' ', "FTP Feed address #" + PadRight(Int_to_Str(n), 2, ' ') + " ..........: " +
                 AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint));
    Row(' ', "     Using AKA.................: " + AddrText(f.Zone, f.Net, f.Node, f.Point));
    Row(' ', "FTP outbound path..............: " + f.FTPOutPath);
    if (!f.FTPInPath.empty()) Row(' ', "FTP inbound path...............: " + f.FTPInPath);
    if (opts.Debug) Row('!', "Temporary Outbound Packet Name.: " + f.TmpPktFN);
    if (f.Ignore_DIR) Row(' ', "Messages marked DIR for FTPFeed will be ignored.");
    if (f.Send_Crash) Row(' ', "Messages marked CRASH will be sent.");
    if (f.Send_IMM) Row(' ', "Messages marked IMMediate will be sent.");
  }
}

void MessageCount(const FolderListing& folder) {
  const std::string count =
      "Network mail directory contains: " + Int_to_Str(folder.ActiveMsgs) + " messages";
  ConsoleLine();
  ConsoleWrite(count);
  Outlog('F', ' ', count);
  if (folder.HighMsg > 0) {
    ConsoleLine(" numbered " + Int_to_Str(folder.LowMsg) + " to " + Int_to_Str(folder.HighMsg) + ".");
    ConsoleLine();
    Outlog('F', ' ', "numbered " + Int_to_Str(folder.LowMsg) + " to " + Int_to_Str(folder.HighMsg) + ".");
  }
}
