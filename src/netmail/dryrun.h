// --dry-run: the netmail folder walked as a run walks it, through the same
// message reader, feed choice and attached-file check, with one line a
// message saying what a run would do with it or why not.  It writes
// nothing: the messages are opened for reading only, no packet is made, no
// file copied, no log line written.
#pragma once

#include "config/settings.h"
#include "misc/options.h"
#include "netmail/attachsource.h"
#include "netmail/folder.h"

// Writes the line of each listed message and a tally; the exit code, 0.
// guard is the run's own: which attached files a run would refuse.
int DryRun(const Config& cfg, const RunOptions& opts, const FolderListing& folder,
           const AttachGuard& guard);
