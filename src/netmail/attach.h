// Copying the files of a file-attach message into its feed's outbound
// directory, with kill-file-sent and truncate-file-sent at the source.
#pragma once
#include <string>
#include <vector>

#include "config/feeds.h"
#include "fidonet/records.h"
#include "kit/files.h"
#include "netmail/attachsource.h"
#include "netmail/kludges.h"

// The name an attached file gets in the outbound directory: its base name
// after the last "/" or "\", without a final dot; "" when no file of the
// directory can be named by it ("", "." or "..").
std::string AttachTargetName(const std::string& SendFile);

// Why an attached file would not be copied; None when it would.
enum class FileRefusal {
  None,
  NoBaseName,  // the name gives no file name for the outbound directory
  Refused,     // the guard refuses it (see Guard)
  InOutbound,  // a file of that name is in the outbound directory already
  Missing,     // the file is not there
  NotRegular,  // it is a directory, a device or a pipe, not a plain file
  Unreadable,  // this user may not read it
};

// Whether a run would copy an attached file, and if not why.
struct CopyVerdict {
  FileRefusal Why = FileRefusal::None;
  Refusal Guard = Refusal::None;  // the guard's reason, for Refused
  std::string Target;             // the name it gets in the outbound directory
};

// The source of an attached file as a run opens it: nothing for a name that
// gives no file name in the outbound directory.
AttachSource OpenSource(const std::string& SendFile, bool remote, const AttachGuard& guard);

// Whether the file SendFile, opened as src, would be copied into the feed's
// outbound directory, and if not why.  The run copies by it and the dry run
// predicts by it, so they never disagree.
CopyVerdict WouldCopy(const std::string& SendFile, const AttachSource& src, const FeedRec& feed);

// Opens the file as a run would (for reading only), asks WouldCopy and
// closes it again: the dry run's question.
CopyVerdict CheckAttachedFile(const std::string& SendFile, bool remote, const AttachGuard& guard,
                              const FeedRec& feed);

// The verdict in words: "is missing", "is refused: ...", ...
std::string VerdictText(const CopyVerdict& v);

// The attached file names of a file-attach message, as its subject gives them.
std::vector<std::string> AttachedFiles(const NetMsg& m);

// Copies every file the subject names, with its lines; Copied when all
// went, otherwise the status of the last file that failed (the message is
// then held back).  A message without the LOCAL bit came from another
// system: its names are held to the inbound directories of guard, and no
// message has the gateway's own files copied, erased or cut.
CopyStatus AttachFiles(const NetMsg& m, Kludges k, const FeedRec& feed, bool testMode,
                       const std::string& msgNum, const AttachGuard& guard,
                       const PlainRenameCheck& plainRenameOk = {});
