// What a run makes sure of before it reads a message: a netmail folder it
// can read, and no hidden copies left behind by killed runs.
#pragma once
#include <string>

#include "config/settings.h"

// Ends the run with 254 and one '!' log line and its console twin that name
// the netmail folder and the system's reason (err) why it cannot be read:
// a run that found nothing to do would end with 2 on every run instead.
[[noreturn]] void RefuseFolder(const std::string& netPath, int err);

// The errno why the netmail folder cannot be opened as a directory, 0 when
// it can.
int FolderError(const std::string& netPath);

// Removes the hidden temporary copies that killed runs left in the current
// directory and in the feeds' outbound directories (only those whose
// process is gone).
void TidyStaleCopies(const Config& cfg);
