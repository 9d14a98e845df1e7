// The configuration file reader.
#pragma once
#include <string>
#include <string_view>

#include "config/notes.h"
#include "config/settings.h"
#include "misc/options.h"

// The path of the configuration file: DefaultPath + ConfigFName, or the
// -C name alone when it is an absolute path.
std::string ConfigPath(const RunOptions& opts);

// Reads the configuration file into the settings and the feed table.
// Ends the run (255 missing, 245 BEGIN/END out of sequence, 254 incomplete
// or a value that cannot be stored) with its console lines.  notes, when
// given, receives what the reader noticed, also when it ends the run.
Config ReadConfig(const RunOptions& opts, ConfigNotes* notes = nullptr);

// Reads the lines of a configuration text, as ReadConfig does for the
// file's contents; shownPath names the file in the lines it writes.
Config ReadConfigText(std::string_view text, const std::string& shownPath,
                      ConfigNotes* notes = nullptr);

// The keyword nearest to a word that is none (at most two letters typed
// wrong, in any case), or "" when none is that near.
std::string NearestKeyword(const std::string& word);
