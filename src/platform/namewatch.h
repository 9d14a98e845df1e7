// Watching a file's name with the kernel's file notifications, so that a
// program can tell without a path lookup whether the name may have come to
// lead elsewhere: the file renamed or removed, or any entry of its directory
// created, removed or renamed (a file or link put in its place).
#pragma once
#include <string>

// Starts watching the name; a watch number, or -1 when it cannot be watched
// (no notifications on this system, no watch left) or is not worth it (a
// network file system, where other machines' changes go unnoticed).
int StartNameWatch(const std::string& path);

// True when something happened to the name or its directory since the watch
// began or since the last call that said so, or when that cannot be told;
// false only when surely nothing did.
bool NameWatchFired(int watch);

// Ends a watch.
void EndNameWatch(int watch);
