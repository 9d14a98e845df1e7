// Settings summary lines.
#include "main/summary.h"

#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "platform/console.h"

namespace {

// A summary row: the log line (with toLog, unless mark is 0), then the
// console line.
void Row(bool toLog, char mark, const std::string& text) {
  // The mark is also the switch: 0 keeps a row out of the log even with toLog set.
  if (mark && toLog) Outlog('F', mark, text);
  ConsoleLine(text);
}

}  // namespace

// Rows come in a fixed order, the system's own settings first and then a block for each feed.
// Optional paths and flags get a row just when they are set, so a missing row means empty or off.
void SettingsSummary(const Config& cfg, const RunOptions& opts, bool toLog) {
  Row(toLog, ' ', "Primary address................: " + AddrText(cfg.Zone, cfg.Net, cfg.Node, cfg.Point));
  Row(toLog, ' ', "System Operator................: " + cfg.SysopName);
  // Mark 0: the log file's name is shown on the console and not repeated inside the log itself.
  Row(toLog, 0, "Log file.......................: " + cfg.LogFName);
  Row(toLog, ' ', "Network mail path..............: " + cfg.NetPath);
  if (!cfg.FTPInPath.empty()) Row(toLog, ' ', "FTP inbound path...............: " + cfg.FTPInPath);
  // Stops at the first undefined feed, so the feeds are expected to fill the table from 1 without
  // gaps.
  for (int n = 1; n <= MAXFEEDS && cfg.Feeds[n].Defined; ++n) {
    const FeedRec& f = cfg.Feeds[n];
    // The number is padded to two columns to keep the dots aligned: feed 3 gives "#3 " and feed 12
    // gives "#12".
    Row(toLog, ' ', "FTP Feed address #" + PadRight(Int_to_Str(n), 2, ' ') + " ..........: " +
                 AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint));
    Row(toLog, ' ', "     Using AKA.................: " + AddrText(f.Zone, f.Net, f.Node, f.Point));
    Row(toLog, ' ', "FTP outbound path..............: " + f.FTPOutPath);
    if (!f.FTPInPath.empty()) Row(toLog, ' ', "FTP inbound path...............: " + f.FTPInPath);
    if (opts.Debug) Row(toLog, '!', "Temporary Outbound Packet Name.: " + f.TmpPktFN);
    if (f.Ignore_DIR) Row(toLog, ' ', "Messages marked DIR for FTPFeed will be ignored.");
    if (f.Send_Crash) Row(toLog, ' ', "Messages marked CRASH will be sent.");
    if (f.Send_IMM) Row(toLog, ' ', "Messages marked IMMediate will be sent.");
  }
}

void MessageCount(const FolderListing& folder) {
  const std::string count =
      "Network mail directory contains: " + Int_to_Str(folder.ActiveMsgs) + " messages";
  ConsoleLine();
  // Written without a line end so that the range can follow on the same console line: "Network
  // mail directory contains: 3 messages numbered 2 to 9." The log gets the two halves as separate
  // lines.
  ConsoleWrite(count);
  Outlog('F', ' ', count);
  if (folder.HighMsg > 0) {
    ConsoleLine(" numbered " + Int_to_Str(folder.LowMsg) + " to " + Int_to_Str(folder.HighMsg) + ".");
    ConsoleLine();
    Outlog('F', ' ', "numbered " + Int_to_Str(folder.LowMsg) + " to " + Int_to_Str(folder.HighMsg) + ".");
  }
}
