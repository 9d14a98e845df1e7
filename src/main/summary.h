// The settings summary and message count at the start of a run.
#pragma once

#include "config/settings.h"
#include "misc/options.h"
#include "netmail/folder.h"

// Writes the settings and the feed table to the log and the console; with
// -D also each feed's temporary packet name.
void SettingsSummary(const Config& cfg, const RunOptions& opts);

// Writes the message count of the netmail folder.
void MessageCount(const FolderListing& folder);
