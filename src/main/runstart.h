// What a run makes sure of before it reads a message: a netmail folder it
// can read, that it is the only run working on it, and no hidden copies
// left behind by killed runs.
#pragma once
#include <string>

#include "config/settings.h"
#include "platform/lock.h"

// How long a run waits for another run's lock.
constexpr int RunLockWaitSeconds = 10;

// Locks the netmail folder and the current directory for the rest of the
// run (one lock when they are one directory), waiting for another run up
// to RunLockWaitSeconds.  A lock still held then ends the run with 2, one
// '!' log line and its console twin, and nothing changed; directories that
// cannot be locked end it with 254 and the system's reason.
void HoldRunLock(DirLock& lock, const Config& cfg);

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
