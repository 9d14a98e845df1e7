// Hidden temporary copies that a killed run left behind: a run removes
// those of processes that no longer exist, and only those, since another
// configuration's run may share the directory and be writing its own.
#pragma once
#include <string>

// Removes from dir ("" for the current directory) every hidden temporary
// name of this program whose process is gone; the number removed.  A name
// that cannot be removed is left for a later run.
int RemoveStaleCopies(const std::string& dir);
