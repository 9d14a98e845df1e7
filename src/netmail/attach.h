// Copying the files of a file-attach message into its feed's outbound
// directory, with kill-file-sent and truncate-file-sent at the source.
#pragma once
#include <string>
#include <vector>

#include "config/feeds.h"
#include "fidonet/records.h"
#include "kit/files.h"
#include "netmail/kludges.h"

// The name an attached file gets in the outbound directory: its base name
// after the last "/" or "\", without a final dot; "" when no file of the
// directory can be named by it ("", "." or "..").
std::string AttachTargetName(const std::string& SendFile);

// Why an attached file would not be copied; None when it would.
enum class FileRefusal {
  None,
  NoBaseName,  // the name gives no file name for the outbound directory
  InOutbound,  // a file of that name is in the outbound directory already
  Missing,     // the file is not there
  NotRegular,  // it is a directory, a device or a pipe, not a plain file
  Unreadable,  // this user may not read it
};

// Whether a run would copy the file SendFile into the feed's outbound
// directory, and if not why; target is the name it would get there.  The
// run and the dry run both ask this, so they never disagree.
FileRefusal WouldCopy(const std::string& SendFile, const FeedRec& feed, std::string& target);

// The refusal in words: "missing", "already in the outbound directory", ...
std::string RefusalText(FileRefusal why);

// The attached file names of a file-attach message, as its subject gives them.
std::vector<std::string> AttachedFiles(const NetMsg& m);

// Copies every file the subject names, with its lines; Copied when all
// went, otherwise the status of the last file that failed (the message is
// then held back).
CopyStatus AttachFiles(const NetMsg& m, Kludges k, const FeedRec& feed, bool testMode,
                       const std::string& msgNum, const PlainRenameCheck& plainRenameOk = {});
