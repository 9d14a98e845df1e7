// The configuration file reader.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The path of the configuration file: DefaultPath + ConfigFName, or the
// -C name alone when it is an absolute path.
std::string ConfigPath();

// Reads the configuration file into the settings and the feed table.
// Ends the run (255 missing, 245 BEGIN/END out of sequence, 254 incomplete
// or a value that cannot be stored) with its console lines.
void ReadConfig();

// Applies the lines of a configuration text, as ReadConfig does for the
// file's contents (used for tests and by ReadConfig itself).
void ReadConfigText(std::string_view text, const std::string& shownPath);

// The temporary packet name of feed idx: the QName of its address, or when
// an earlier feed has that name already, another 8.3 name derived only from
// its own address.
std::string TempPacketName(int idx);
