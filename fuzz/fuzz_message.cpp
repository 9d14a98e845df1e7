// Fuzz target: a stored message as the scan reads it: the header, the
// kludge window with address completion, the text end trimming across
// chunk boundaries, and the folder's name reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fidonet/records.h"
#include "netmail/folder.h"
#include "netmail/kludges.h"
#include "netmail/texttrim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char header[NetMsg::Size] = {};
  std::memcpy(header, data, size < sizeof header ? size : sizeof header);
  NetMsg m = DecodeNetMsg(header);
  const char* text = reinterpret_cast<const char*>(data) + (size > NetMsg::Size ? NetMsg::Size : size);
  size_t textLen = size > NetMsg::Size ? size - NetMsg::Size : 0;

  char window[255] = {};
  std::memcpy(window, text, textLen < sizeof window ? textLen : sizeof window);
  Kludges k = ParseKludges(std::string_view(window, sizeof window), 2);
  CompleteAddresses(m, k);
  if (m.Dest_Point != k.DestPoint || m.Orig_Point != k.OrigPoint) __builtin_trap();
  if (m.Dest_Zone == 0 && k.DestZone != 0) __builtin_trap();
  std::string back = EncodeNetMsg(m);
  if (back.size() != NetMsg::Size) __builtin_trap();

  // Trimming in chunks of a size taken from the data must give the same
  // result as in one piece.
  std::string whole, pieces;
  TextTrimmer one;
  one.Feed(text, textLen, whole);
  size_t step = 1 + (size ? data[0] % 97 : 0);
  TextTrimmer many;
  for (size_t at = 0; at < textLen; at += step)
    many.Feed(text + at, textLen - at < step ? textLen - at : step, pieces);
  if (whole != pieces) __builtin_trap();
  if (whole.size() > textLen) __builtin_trap();

  bool leadingZero;
  MessageNumber(std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40), leadingZero);
  return 0;
}
