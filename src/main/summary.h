// The settings summary and message count at the start of a run.
#pragma once

#include "config/settings.h"
#include "misc/options.h"
#include "netmail/folder.h"

// Writes the settings and the feed table to the log and the console; with
// -D also each feed's temporary packet name.  Without toLog the lines go to
// the console only (the tools that write nothing).
void SettingsSummary(const Config& cfg, const RunOptions& opts, bool toLog = true);

// Writes the message count of the netmail folder.
void MessageCount(const FolderListing& folder);
