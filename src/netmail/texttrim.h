// The end of a stored message's text as it goes into a packet: the text
// ends at its first NUL, and no byte after that NUL is ever passed on (a
// tosser would read such bytes as further packed messages).  A text with no
// NUL at all loses its last byte, taken to be the missing terminator.  Both
// hold wherever the reading chunks split the text.
#pragma once
#include <cstddef>
#include <string>

// Passes text through in chunks, holding back the possible end.
class TextTrimmer {
 public:
  // Takes the next chunk; appends to out what is certain to be text.  Once
  // the first NUL has been seen it appends nothing more.
  void Feed(const char* data, size_t len, std::string& out);
  // At the end of the text: the held-back last byte is dropped.
  void Finish() { held_ = false; }

 private:
  bool ended_ = false;  // the text's NUL has been seen
  bool held_ = false;   // a last byte is held back
  char last_ = 0;       // that byte
};
