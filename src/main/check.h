// --check: the configuration as a run reads it, every feed and its rules in
// the order they are tried, and what looks wrong, each with its line.  It
// writes nothing.
#pragma once

#include "config/notes.h"
#include "config/settings.h"
#include "misc/options.h"

// Shows the configuration read into cfg (notes from the same reading) and
// its warnings; the exit code: 0 without warnings, 1 with.
int CheckConfig(const Config& cfg, const ConfigNotes& notes, const RunOptions& opts);
