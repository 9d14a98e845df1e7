// --route: for each address asked about, the feed that a plain message to
// it (no DIR, CRASH or IMM) would go to and the rule that decided it, or
// that no feed takes it.  The answer comes from the run's own feed choice.
#pragma once
#include <string>
#include <vector>

#include "config/notes.h"
#include "config/settings.h"

// Writes one answer line for each address; the exit code: 0, or 1 when an
// address could not be read (or none was given).
int RouteQuery(const Config& cfg, const ConfigNotes& notes,
               const std::vector<std::string>& addresses);
