// File attaches.
#include "netmail/attach.h"

#include <fcntl.h>

#include "fidonet/bytes.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/file.h"

std::string AttachTargetName(const std::string& SendFile) {
  size_t sep = SendFile.find_last_of("/\\");
  std::string base = sep == std::string::npos ? SendFile : SendFile.substr(sep + 1);
  if (base == "." || base == "..") return "";
  if (!base.empty() && base.back() == '.') base.pop_back();
  if (base.empty() || base == "." || base == "..") return "";
  return base;
}

namespace {

// Erases a copied file (kill-file-sent), or with NoKFS or in test mode only
// checks that it could be.
void KillFileSent(const std::string& SendFile, bool erase) {
  Outlog('F', '-', "   Message Flag: KFS");
  ConsoleLine("-   Message Flag: KFS");
  bool ok;
  if (erase) {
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

// Truncates a copied file (truncate-file-sent), or with NoTFS or in test
// mode only checks that it could be.
void TruncFileSent(const std::string& SendFile, bool cut) {
  Outlog('F', '-', "  Message Flag: TFS");
  ConsoleLine("-   Message Flag: TFS");
  FileHandle h =
      TryOpen(SendFile, cut ? (O_WRONLY | O_TRUNC | O_NONBLOCK) : (O_RDWR | O_NONBLOCK));
  bool ok = h.IsOpen() && TheDisk().Close(h.Release()) == 0;
  if (!ok) {
    Outlog('F', '?', "Problem truncating: " + SendFile);
    ConsoleLine("? Problem truncating: " + SendFile);
  } else {
    Outlog('F', '-', "   Truncated file: " + SendFile);
    ConsoleLine("-    Truncated file: " + SendFile);
  }
}

// Both flags at once: two beeps and the warning; the file is truncated.
void ConfusedFlags() {
  Beep();
  Delay(500);
  Beep();
  Outlog('F', '?', "Warning: I'm confused! ^aFLAGS: KFS & TFS");
  Outlog('F', ' ', "         Truncating file to be safe.");
  ConsoleLine("?   Warning: I'm confused! ^aFLAGS: KFS & TFS");
  ConsoleLine("             Truncating file to be safe.");
}

// Copies one file with its lines.
CopyStatus CopyOneFile(const std::string& SendFile, const FeedRec& f, const std::string& msgNum,
                       const PlainRenameCheck& plainRenameOk) {
  const std::string base = AttachTargetName(SendFile);
  const std::string target = f.FTPOutPath + "/" + base;
  CopyStatus status;
  if (base.empty())
    status = CopyStatus::CannotCreate;
  else if (Exist(target))
    status = CopyStatus::Exists;
  else
    status = CopyFile(SendFile, target, true, plainRenameOk);

  if (status != CopyStatus::Copied) {
    Outlog('F', '?', "Problem copying " + SendFile);
    ConsoleLine("? Problem copying " + SendFile);
    if (status == CopyStatus::Exists) {
      Outlog('F', ' ', target + " already exists! Not Copied!");
      Outlog('F', ' ', "Will try to send message #" + msgNum + " later.");
      ConsoleLine("  " + target + " already exists! Not Copied!");
      ConsoleLine("  Will try to send message #" + msgNum + " later.");
    }
    return status;
  }
  const std::string rest = SendFile + " to " + target + "; " + Int_to_Str(File_Size(target));
  Outlog('F', '*', "Copied " + rest);
  ConsoleLine("* Copied " + rest);
  return status;
}

}  // namespace

CopyStatus AttachFiles(const NetMsg& m, Kludges k, const FeedRec& feed, bool testMode,
                       const std::string& msgNum, const PlainRenameCheck& plainRenameOk) {
  const std::string subject = FieldText(m.Subj, 72);
  const int NumFiles = WordCnt(subject);
  Outlog('F', '*', "         Total files attached: " + Int_to_Str(NumFiles));
  ConsoleLine("*         Total files attached: " + Int_to_Str(NumFiles));
  CopyStatus result = CopyStatus::Copied;
  for (int FileCnt = 1; FileCnt <= NumFiles; ++FileCnt) {
    const std::string SendFile = Trim(ExtractWords(FileCnt, 1, subject));
    CopyStatus status = CopyOneFile(SendFile, feed, msgNum, plainRenameOk);
    if (status != CopyStatus::Copied) {
      result = status;
      continue;
    }
    if (k.DelFileSent && k.TruncFileSent) {
      ConfusedFlags();
      k.DelFileSent = false;  // for this file and the ones after it
    }
    if (k.DelFileSent) KillFileSent(SendFile, !testMode && !feed.NoKFS);
    if (k.TruncFileSent) TruncFileSent(SendFile, !testMode && !feed.NoTFS);
  }
  return result;
}
