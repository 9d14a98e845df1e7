// Fuzz target: a stored message as the scan reads it: the header, the
// kludge window with address completion (kludges only from line starts),
// the text end trimming across chunk boundaries (the text ends at its first
// NUL), and the folder's name reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fidonet/records.h"
#include "netmail/folder.h"
#include "netmail/kludges.h"
#include "netmail/texttrim.h"

namespace {

// A kludge line found in the window lies at a line start: the window's
// start or after a CR (and any line feeds), with or without a ^A before
// the name, and the name is followed by a blank.
void CheckLineStart(std::string_view window, std::string_view name) {
  std::string_view line;
  if (!KludgeLine(window, name, line)) return;
  size_t at = static_cast<size_t>(line.data() - window.data());
  if (line.substr(0, name.size() + 1) != std::string(name) + " ") __builtin_trap();
  if (line.find('\r') != std::string_view::npos) __builtin_trap();
  if (at > 0 && window[at - 1] == '\x01') --at;
  while (at > 0 && window[at - 1] == '\n') --at;
  if (at > 0 && window[at - 1] != '\r') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char header[NetMsg::Size] = {};
  std::memcpy(header, data, size < sizeof header ? size : sizeof header);
  NetMsg m = DecodeNetMsg(header);
  const char* text = reinterpret_cast<const char*>(data) + (size > NetMsg::Size ? NetMsg::Size : size);
  size_t textLen = size > NetMsg::Size ? size - NetMsg::Size : 0;

  char window[255] = {};
  std::memcpy(window, text, textLen < sizeof window ? textLen : sizeof window);
  const std::string_view w(window, sizeof window);
  Kludges k = ParseKludges(w, 2);
  for (const char* name : {"INTL", "TOPT", "FMPT"}) CheckLineStart(w, name);
  std::string_view line;
  if (k.DestPoint != 0 && !KludgeLine(w, "TOPT", line)) __builtin_trap();
  if (k.OrigPoint != 0 && !KludgeLine(w, "FMPT", line)) __builtin_trap();
  if ((k.DestZone != 2 || k.OrigZone != 2) && !KludgeLine(w, "INTL", line)) __builtin_trap();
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
  // The packed text is the text up to its first NUL, or all but its last
  // byte when it has none; it never holds a NUL before the Via line.
  const std::string_view all(text, textLen);
  const size_t nul = all.find('\0');
  const std::string_view want =
      nul != std::string_view::npos ? all.substr(0, nul) : all.substr(0, textLen ? textLen - 1 : 0);
  if (whole != want || whole.find('\0') != std::string::npos) __builtin_trap();

  bool leadingZero;
  MessageNumber(std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40), leadingZero);
  return 0;
}
