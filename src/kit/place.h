// Placing a finished file under its final name without ever replacing an
// existing file of that name, on any file system: a rename that refuses an
// existing name; where the file system has none, a hard link and the
// removal of the temporary name; where hard links are refused too, a check
// that the final name is free followed by a plain rename (safe only while
// every writer of that directory holds its lock, see platform/lock).
#pragma once
#include <functional>
#include <string>

// What a placement came to.
enum class Placed {
  Done,      // the file stands under its final name, the temporary name is gone
  Leftover,  // the file stands under its final name, but the temporary name
             // could not be removed: a second name to delete, never to move
  Taken,     // the final name exists already; nothing changed
  Failed     // the file could not be placed; the temporary name is kept
};

// The outcome with the errno of the step that failed (Leftover, Failed).
struct PlaceResult {
  Placed Outcome;
  int Error = 0;
};

// Places temp under final.  beforePlainRename is called once before the
// last fallback (check and plain rename); it takes the lock that makes that
// step safe and returns false, errno set, when it cannot.  Without it the
// last fallback is not tried and such a file system gives Failed.
PlaceResult PlaceFile(const std::string& temp, const std::string& final,
                      const std::function<bool()>& beforePlainRename = {});
