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

// Copies the files named in a message's subject to a feed's outbound directory and then erases or
// truncates the sources if the message asks for it. AttachFiles takes each name through
// OpenSource, WouldCopy and the copy itself, and touches a source only after its copy succeeded.
// CheckAttachedFile uses the same first two steps without copying, so its verdict follows the same
// rules as a real run. The AttachSource carries the opened file, its path and its recorded
// identity from step to step; the identity is still needed after the file is closed.
std::string AttachTargetName(const std::string& SendFile) {
  size_t sep = SendFile.find_last_of("/\\");
  std::string base = sep == std::string::npos ? SendFile : SendFile.substr(sep + 1);
  if (base == "." || base == "..") return "";
  if (!base.empty() && base.back() == '.') base.pop_back();
  // Checked again because the dot just removed can leave a directory name: "..." has become "..".
  if (base.empty() || base == "." || base == "..") return "";
  return base;
}

AttachSource OpenSource(const std::string& SendFile, bool remote, const AttachGuard& guard) {
  // A name without a usable last part, such as "dir/", is not opened at all; WouldCopy reports it
  // as NoBaseName.
  if (AttachTargetName(SendFile).empty()) return AttachSource{};
  return OpenAttachSource(SendFile, remote, guard);
}

// The first failing test decides: name, guard, target, then source. A missing source whose name is
// already in the outbound directory is therefore reported as InOutbound, not Missing.
CopyVerdict WouldCopy(const std::string& SendFile, const AttachSource& src, const FeedRec& feed) {
  CopyVerdict v;
  const std::string base = AttachTargetName(SendFile);
  v.Target = feed.FTPOutPath + "/" + base;
  if (base.empty()) {
    v.Why = FileRefusal::NoBaseName;
  } else if (src.Why != Refusal::None) {
    v.Why = FileRefusal::Refused;
    v.Guard = src.Why;
  } else if (Exist(v.Target)) {
    v.Why = FileRefusal::InOutbound;
  } else if (!src.Opened) {
    // Not opened, or opened and no plain file: which, for the words.
    FileInfo st;
    // The path found while opening is preferred; the name as given is the fallback when there is
    // none.
    if (TheDisk().PathInfo(src.Path.empty() ? SendFile : src.Path, true, st) != 0)
      v.Why = FileRefusal::Missing;
    else if (!st.Regular())
      v.Why = FileRefusal::NotRegular;
    else
      v.Why = FileRefusal::Unreadable;
  }
  return v;
}

CopyVerdict CheckAttachedFile(const std::string& SendFile, bool remote, const AttachGuard& guard,
                              const FeedRec& feed) {
  AttachSource src = OpenSource(SendFile, remote, guard);
  CopyVerdict v = WouldCopy(SendFile, src, feed);
  // The source was opened just to learn whether it could be, so it is closed before the verdict is
  // returned.
  if (src.File.IsOpen()) src.File.Close();
  return v;
}

std::string VerdictText(const CopyVerdict& v) {
  switch (v.Why) {
    case FileRefusal::None:
      return "";
    case FileRefusal::NoBaseName:
      return "has no file name for the outbound directory";
    case FileRefusal::Refused:
      // Guard has a meaning only together with Refused; WouldCopy sets it nowhere else.
      switch (v.Guard) {
        case Refusal::Outside:
          return "is refused: a message from elsewhere names a file outside every FTP inbound "
                 "directory";
        case Refusal::OwnFile:
          return "is refused: it is one of the gateway's own files";
        case Refusal::NotRegular:
          return "is refused: a message from elsewhere names no regular file";
        case Refusal::Link:
          return "is refused: a message from elsewhere names a link";
        case Refusal::None:
          break;
      }
      return "is refused";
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
  // The subject is read as a field of at most 72 bytes, and its words are the file names.
  const std::string subject = FieldText(m.Subj, 72);
  std::vector<std::string> files;
  for (int n = 1, count = WordCnt(subject); n <= count; ++n)
    files.push_back(Trim(ExtractWords(n, 1, subject)));
  return files;
}

namespace {

// Erases a copied file (kill-file-sent), or with NoKFS or in test mode only
// checks that it could be.  Only the very file that was copied is erased.
void KillFileSent(const AttachSource& src, const std::string& shown, bool erase) {
  Outlog('F', '-', "   Message Flag: KFS");
  ConsoleLine("-   Message Flag: KFS");
  // Compares the path with the identity recorded at the opening, so a file put there under the
  // same name since then is not erased.
  bool ok = StillTheSame(src.Path, src.Info);
  if (ok && erase) {
    ok = TheDisk().Unlink(src.Path) == 0;
  } else if (ok) {
    // Opening for writing stands in for the erase. O_NONBLOCK keeps a pipe from holding up the
    // run, and O_NOCTTY keeps a terminal from becoming the controlling one.
    FileHandle h = TryOpen(src.Path, O_RDWR | O_NONBLOCK | O_NOCTTY);
    ok = h.IsOpen() && TheDisk().Close(h.Release()) == 0;
  }
  if (!ok) {
    Outlog('F', '?', " Problem erasing: " + shown);
    ConsoleLine("?   Problem erasing: " + shown);
  } else {
    // These lines also come out when erase is false and the check succeeded.
    Outlog('F', '-', "     Deleted file: " + shown);
    ConsoleLine("-      Deleted file: " + shown);
  }
}

// Truncates a copied file (truncate-file-sent), or with NoTFS or in test
// mode only checks that it could be.  The file is opened first and cut
// only when it is the very file that was copied.
void TruncFileSent(const AttachSource& src, const std::string& shown, bool cut) {
  Outlog('F', '-', "  Message Flag: TFS");
  ConsoleLine("-   Message Flag: TFS");
  // O_TRUNC is left out on purpose of order: it would cut the file before its identity is
  // compared.
  FileHandle h = TryOpen(src.Path, (cut ? O_WRONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY);
  FileInfo now;
  // The identity is read from the open descriptor, so the file compared is the file cut even if
  // the path changes meanwhile.
  bool ok = h.IsOpen() && TheDisk().Info(h.Fd(), now) == 0 && now.Same(src.Info);
  if (ok && cut) ok = TheDisk().Truncate(h.Fd(), 0) == 0;
  // Close stands before ok in the condition so that it runs after a failure too; a failed close
  // counts as a failed truncation.
  if (h.IsOpen()) ok = TheDisk().Close(h.Release()) == 0 && ok;
  if (!ok) {
    Outlog('F', '?', "Problem truncating: " + shown);
    ConsoleLine("? Problem truncating: " + shown);
  } else {
    Outlog('F', '-', "   Truncated file: " + shown);
    ConsoleLine("-    Truncated file: " + shown);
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

// The lines of a file that was not copied.
void CopyProblem(CopyStatus status, Refusal why, const std::string& shown,
                 const std::string& target, const std::string& msgNum) {
  Outlog('F', '?', "Problem copying " + shown);
  ConsoleLine("? Problem copying " + shown);
  // A guard's refusal is explained first. Of the other failures, an existing target gets extra
  // lines, and the rest just the problem line.
  if (why != Refusal::None) {
    Outlog('F', ' ', RefusalText(why));
    ConsoleLine("  " + RefusalText(why));
  } else if (status == CopyStatus::Exists) {
    Outlog('F', ' ', target + " already exists! Not Copied!");
    Outlog('F', ' ', "Will try to send message #" + msgNum + " later.");
    ConsoleLine("  " + target + " already exists! Not Copied!");
    ConsoleLine("  Will try to send message #" + msgNum + " later.");
  }
}

// The length of a copy just made; -1 when it cannot be opened.  A copy may
// be read-only, as its source was.
int64_t CopySize(const std::string& target) {
  FileHandle h = TryOpen(target, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!h.IsOpen()) return -1;
  const off_t size = TheDisk().Size(h.Fd());
  h.Close();
  return size;
}

// Copies one file with its lines; src is the source opened and checked.
CopyStatus CopyOneFile(const std::string& SendFile, AttachSource& src, const FeedRec& f,
                       const std::string& msgNum, const PlainRenameCheck& plainRenameOk) {
  const std::string base = AttachTargetName(SendFile);
  // Decided again for each file right before its copy, so a target made by an earlier file of the
  // same message is seen as InOutbound.
  const CopyVerdict verdict = WouldCopy(SendFile, src, f);
  const std::string& target = verdict.Target;
  // Just the base name comes from the message, so just that part is cleaned for display; the copy
  // itself uses the unchanged target.
  const std::string shownTarget = f.FTPOutPath + "/" + ShownText(base);
  CopyStatus status;
  switch (verdict.Why) {
    case FileRefusal::None:
      // Reads from the descriptor that was checked, not from the path again, so the file copied is
      // the one the guard passed.
      status = CopyOpenFile(src.File.Fd(), target, plainRenameOk);
      break;
    case FileRefusal::NoBaseName:
      status = CopyStatus::CannotCreate;
      break;
    case FileRefusal::InOutbound:
      status = CopyStatus::Exists;
      break;
    default:  // refused, missing, no plain file, unreadable
      status = CopyStatus::CannotRead;
      break;
  }
  // Reached on each path through the switch, and before the caller erases or truncates the source
  // by its path.
  if (src.File.IsOpen()) src.File.Close();

  const std::string shown = ShownText(SendFile);
  if (status != CopyStatus::Copied) {
    // Without a base name the source was never opened or judged, so no guard reason is passed on.
    CopyProblem(status, base.empty() ? Refusal::None : src.Why, shown, shownTarget, msgNum);
    return status;
  }
  const std::string rest = shown + " to " + shownTarget + "; " + Int_to_Str(CopySize(target));
  Outlog('F', '*', "Copied " + rest);
  ConsoleLine("* Copied " + rest);
  return status;
}

}  // namespace

// The flags in k are a copy, so changing them here does not reach the caller.
CopyStatus AttachFiles(const NetMsg& m, Kludges k, const FeedRec& feed, bool testMode,
                       const std::string& msgNum, const AttachGuard& guard,
                       const PlainRenameCheck& plainRenameOk) {
  const std::vector<std::string> files = AttachedFiles(m);
  // A message without the local attribute counts as coming from elsewhere and is held to the
  // guard's stricter rules.
  const bool remote = !(m.Attrib & _Local);
  const int NumFiles = static_cast<int>(files.size());
  Outlog('F', '*', "         Total files attached: " + Int_to_Str(NumFiles));
  ConsoleLine("*         Total files attached: " + Int_to_Str(NumFiles));
  // Stays Copied when no files are named. Otherwise the last failure wins: CannotRead, Copied,
  // Exists gives Exists.
  CopyStatus result = CopyStatus::Copied;
  for (const std::string& SendFile : files) {
    AttachSource src = OpenSource(SendFile, remote, guard);
    CopyStatus status = CopyOneFile(SendFile, src, feed, msgNum, plainRenameOk);
    if (status != CopyStatus::Copied) {
      result = status;
      // A file that was not copied keeps its content and its name, and the remaining files are
      // still tried.
      continue;
    }
    if (k.DelFileSent && k.TruncFileSent) {
      ConfusedFlags();
      // Clearing the flag makes truncation win, and the warning appears once for the message, at
      // its first copied file.
      k.DelFileSent = false;  // for this file and the ones after it
    }
    const std::string shown = ShownText(SendFile);
    // Test mode and the feed's NoKFS turn the erase into a check; NoTFS does the same for the
    // truncation below.
    if (k.DelFileSent) KillFileSent(src, shown, !testMode && !feed.NoKFS);
    if (k.TruncFileSent) TruncFileSent(src, shown, !testMode && !feed.NoTFS);
  }
  return result;
}
