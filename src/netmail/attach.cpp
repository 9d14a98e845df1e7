// File attaches.
#include "netmail/attach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileRefusal WouldCopy(const std::string& SendFile, const FeedRec& feed, std::string& target) {
  const std::string base = AttachTargetName(SendFile);
  target = feed.FTPOutPath + "/" + base;
  if (base.empty()) return FileRefusal::NoBaseName;
  if (Exist(target)) return FileRefusal::InOutbound;
  struct stat st;
  if (TheDisk().Stat(SendFile, st) != 0) return FileRefusal::Missing;
  if (!S_ISREG(st.st_mode)) return FileRefusal::NotRegular;
  if (TheDisk().Access(SendFile, R_OK) != 0) return FileRefusal::Unreadable;
  return FileRefusal::None;
}

std::string RefusalText(FileRefusal why) {
  switch (why) {
    case FileRefusal::None:
      return "";
    case FileRefusal::NoBaseName:
      return "has no file name for the outbound directory";
    case FileRefusal::InOutbound:
      return "is in the outbound directory already";
    case FileRefusal::Missing:
      return "is missing";
    case FileRefusal::NotRegular:
      return "is not a regular file";
    case FileRefusal::Unreadable:
      return "is not readable by this user";
  }
  return "";
}

std::vector<std::string> AttachedFiles(const NetMsg& m) {
  const std::string subject = FieldText(m.Subj, 72);
  std::vector<std::string> files;
  for (int n = 1, count = WordCnt(subject); n <= count; ++n)
    files.push_back(Trim(ExtractWords(n, 1, subject)));
  return files;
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
  std::string target;
  CopyStatus status;
  switch (WouldCopy(SendFile, f, target)) {
    case FileRefusal::None:
      status = CopyFile(SendFile, target, true, plainRenameOk);
      break;
    case FileRefusal::NoBaseName:
      status = CopyStatus::CannotCreate;
      break;
    case FileRefusal::InOutbound:
      status = CopyStatus::Exists;
      break;
    default:
      status = CopyStatus::CannotRead;
      break;
  }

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
  const std::vector<std::string> files = AttachedFiles(m);
  const int NumFiles = static_cast<int>(files.size());
  Outlog('F', '*', "         Total files attached: " + Int_to_Str(NumFiles));
  ConsoleLine("*         Total files attached: " + Int_to_Str(NumFiles));
  CopyStatus result = CopyStatus::Copied;
  for (const std::string& SendFile : files) {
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
