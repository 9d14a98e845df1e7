// Fuzz target: a stored message as the scan reads it: the header, the
// kludge window with address completion (kludges only from line starts),
// the text end trimming across chunk boundaries (the text ends at its first
// NUL), the folder's name reader, the reader itself with reads of a few
// bytes at a time, and the names the subject gives attached files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fidonet/records.h"
#include "netmail/folder.h"
#include "netmail/kludges.h"
#include "fidonet/bytes.h"
#include "misc/text.h"
#include "netmail/attach.h"
#include "netmail/message.h"
#include "netmail/texttrim.h"
#include "pass_disk.h"
#include "platform/disk.h"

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

// The real disk, but every read returns at most Most bytes.
class ShortReadDisk : public PassDisk {
 public:
  size_t Most = 1;
  ssize_t Read(int fd, void* b, size_t n) override {
    return real_.Read(fd, b, n < Most ? n : Most);
  }
  ssize_t PRead(int fd, void* b, size_t n, off_t at) override {
    return real_.PRead(fd, b, n < Most ? n : Most, at);
  }
};

// Everything the reader gives of one stored message: its completed header
// and its whole text, chunk by chunk.
std::string ReadBack(const std::string& path) {
  StoredMessage msg;
  if (!msg.Open(path, 2)) __builtin_trap();
  std::string got = EncodeNetMsg(msg.Header());
  got += msg.FirstText();
  while (msg.MoreText()) got += "|" + std::string(msg.NextText());
  msg.Close();
  return got;
}

// Reads of a few bytes at a time give what reads of any size give.
void CheckShortReads(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/nmgate-fuzz-" +
           std::to_string(getpid()) + ".MSG";
  }();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  const bool written = fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !written) return;
  const std::string whole = ReadBack(path);
  static ShortReadDisk disk;
  disk.Most = 1 + (size ? data[size - 1] % 13 : 0);
  SetDisk(&disk);
  const std::string pieces = ReadBack(path);
  SetDisk(nullptr);
  unlink(path.c_str());
  if (pieces != whole) __builtin_trap();
}

// The name an attached file gets in the outbound directory never leaves
// it, and what the lines show of a name holds no control byte.
void CheckAttachNames(const NetMsg& m) {
  const std::string subject = FieldText(m.Subj, 72);
  for (size_t at = 0; at <= subject.size();) {
    size_t end = subject.find(' ', at);
    if (end == std::string::npos) end = subject.size();
    const std::string name = subject.substr(at, end - at);
    const std::string base = AttachTargetName(name);
    if (base.find_first_of("/\\") != std::string::npos || base == "." || base == "..")
      __builtin_trap();
    const std::string shown = ShownText(name);
    if (shown.size() != name.size()) __builtin_trap();
    for (char c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    at = end + 1;
  }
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

  CheckAttachNames(m);
  if (size < 4 * TextBufSize) CheckShortReads(data, size);
  return 0;
}
