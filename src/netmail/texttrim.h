// The end of a stored message's text as it goes into a packet: its last byte
// (taken to be the terminating NUL) and every NUL directly before it are
// left out, wherever the reading chunks split the text.
#pragma once
#include <cstddef>
#include <string>

// Passes text through in chunks, holding back the possible end.
class TextTrimmer {
 public:
  // Takes the next chunk; appends to out what is certain not to be the end.
  void Feed(const char* data, size_t len, std::string& out);
  // At the end of the text: the held-back end is dropped.
  void Finish() { held_ = false; zeros_ = 0; }

 private:
  bool held_ = false;  // a last byte is held back
  char last_ = 0;      // that byte
  size_t zeros_ = 0;   // NUL bytes held back before it
};
