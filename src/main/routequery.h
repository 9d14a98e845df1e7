// --route: for each address asked about, the feed that a plain message to
// it (no DIR, CRASH or IMM) would go to and the rule that decided it, or
// that no feed takes it.  The answer comes from the run's own feed choice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/notes.h"
#include "config/settings.h"

// Reads "zone:net/node.point", "zone:net/node", "net/node" or
// "net/node.point" (the last two in zone); false when the text is none of
// these or a part is no number from 0 to 65535.
bool ParseQueryAddress(const std::string& text, uint16_t zone, uint16_t& outZone,
                       uint16_t& net, uint16_t& node, uint16_t& point);

// Writes one answer line for each address; the exit code: 0, or 1 when an
// address could not be read (or none was given).
int RouteQuery(const Config& cfg, const ConfigNotes& notes,
               const std::vector<std::string>& addresses);
