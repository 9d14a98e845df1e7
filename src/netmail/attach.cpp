// Copying the files of a file-attach message into the feed's outbound
// directory, with kill-file-sent and truncate-file-sent.
#include <fcntl.h>

#include "config/feeds.h"
#include "fidonet/bytes.h"
#include "kit/files.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/program.h"
#include "misc/text.h"
#include "netmail/scan.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/file.h"

// The name an attached file gets in the outbound directory: its base name
// after the last "/" or "\", without a final dot; "" when no file of the
// directory can be named by it ("", "." or "..").
std::string AttachTargetName(const std::string& SendFile) {
  size_t sep = SendFile.find_last_of("/\\");
  std::string base = sep == std::string::npos ? SendFile : SendFile.substr(sep + 1);
  if (base == "." || base == "..") return "";
  if (!base.empty() && base.back() == '.') base.pop_back();
  if (base.empty() || base == "." || base == "..") return "";
  return base;
}

void NetmailScan::AttachFiles() {
  const std::string subject = FieldText(NetMsgRec.Subj, 72);
  const int NumFiles = WordCnt(subject);
  Outlog('F', '*', "         Total files attached: " + Int_to_Str(NumFiles));
  ConsoleLine("*         Total files attached: " + Int_to_Str(NumFiles));
  for (int FileCnt = 1; FileCnt <= NumFiles; ++FileCnt)
    CopyOneFile(Trim(ExtractWords(FileCnt, 1, subject)));
}

void NetmailScan::CopyOneFile(const std::string& SendFile) {
  const FeedRec& f = AddressRec[AddrIdx];
  const std::string base = AttachTargetName(SendFile);
  const std::string target = f.FTPOutPath + "/" + base;
  int status;
  if (base.empty())
    status = 3;
  else if (Exist(target))
    status = 9;
  else
    status = CopyFile(SendFile, target, true);

  if (status != 0) {
    Outlog('F', '?', "Problem copying " + SendFile);
    ConsoleLine("? Problem copying " + SendFile);
    if (status == 9) {
      Outlog('F', ' ', target + " already exists! Not Copied!");
      Outlog('F', ' ', "Will try to send message #" + MsgNum + " later.");
      ConsoleLine("  " + target + " already exists! Not Copied!");
      ConsoleLine("  Will try to send message #" + MsgNum + " later.");
    }
    CopyStat = status;
    return;
  }
  const std::string rest = SendFile + " to " + target + "; " + Int_to_Str(File_Size(target));
  Outlog('F', '*', "Copied " + rest);
  ConsoleLine("* Copied " + rest);

  if (K.DelFileSent && K.TruncFileSent) {
    Beep();
    Delay(500);
    Beep();
    Outlog('F', '?', "Warning: I'm confused! ^aFLAGS: KFS & TFS");
    Outlog('F', ' ', "         Truncating file to be safe.");
    ConsoleLine("?   Warning: I'm confused! ^aFLAGS: KFS & TFS");
    ConsoleLine("             Truncating file to be safe.");
    K.DelFileSent = false;
  }
  if (K.DelFileSent) {
    Outlog('F', '-', "   Message Flag: KFS");
    ConsoleLine("-   Message Flag: KFS");
    bool ok;
    if (!TestMode && !f.NoKFS) {
      ok = TheDisk().Unlink(SendFile) == 0;
    } else {
      FileHandle h = TryOpen(SendFile, O_RDWR | O_NONBLOCK);
      ok = h.IsOpen() && TheDisk().Close(h.Release()) == 0;
    }
    if (!ok) {
      Outlog('F', '?', " Problem erasing: " + SendFile);
      ConsoleLine("?   Problem erasing: " + SendFile);
    } else {
      Outlog('F', '-', "     Deleted file: " + SendFile);
      ConsoleLine("-      Deleted file: " + SendFile);
    }
  }
  if (K.TruncFileSent) {
    Outlog('F', '-', "  Message Flag: TFS");
    ConsoleLine("-   Message Flag: TFS");
    const bool cut = !TestMode && !f.NoTFS;
    FileHandle h = TryOpen(SendFile, cut ? (O_WRONLY | O_TRUNC | O_NONBLOCK) : (O_RDWR | O_NONBLOCK));
    bool ok = h.IsOpen() && TheDisk().Close(h.Release()) == 0;
    if (!ok) {
      Outlog('F', '?', "Problem truncating: " + SendFile);
      ConsoleLine("? Problem truncating: " + SendFile);
    } else {
      Outlog('F', '-', "   Truncated file: " + SendFile);
      ConsoleLine("-    Truncated file: " + SendFile);
    }
  }
}
