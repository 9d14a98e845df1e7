// Copying the files of a file-attach message into its feed's outbound
// directory, with kill-file-sent and truncate-file-sent at the source.
#pragma once
#include <string>

#include "config/feeds.h"
#include "fidonet/records.h"
#include "kit/files.h"
#include "netmail/attachsource.h"
#include "netmail/kludges.h"

// The name an attached file gets in the outbound directory: its base name
// after the last "/" or "\", without a final dot; "" when no file of the
// directory can be named by it ("", "." or "..").
std::string AttachTargetName(const std::string& SendFile);

// Copies every file the subject names, with its lines; Copied when all
// went, otherwise the status of the last file that failed (the message is
// then held back).  A message without the LOCAL bit came from another
// system: its names are held to the inbound directories of guard, and no
// message has the gateway's own files copied, erased or cut.
CopyStatus AttachFiles(const NetMsg& m, Kludges k, const FeedRec& feed, bool testMode,
                       const std::string& msgNum, const AttachGuard& guard,
                       const PlainRenameCheck& plainRenameOk = {});
