// Packet byte layouts.
#include "fidonet/packet.h"

#include <cstring>

#include "fidonet/bytes.h"

std::string PacketHeader(const PktHeader& h) {
  unsigned char b[PktHeader::Size] = {};
  PutWord(b + 0, h.OrigNode);
  PutWord(b + 2, h.DestNode);
  PutWord(b + 4, h.Year);
  PutWord(b + 6, h.Month);
  PutWord(b + 8, h.Day);
  PutWord(b + 10, h.Hour);
  PutWord(b + 12, h.Minute);
  PutWord(b + 14, h.Second);
  PutWord(b + 16, h.Baud);
  PutWord(b + 18, 2);
  PutWord(b + 20, h.OrigNet);
  PutWord(b + 22, h.DestNet);
  b[24] = h.PCodeLo;
  b[25] = h.PRevMajor;
  std::memcpy(b + 26, h.Password, 8);
  PutWord(b + 34, h.QMOrigZone);
  PutWord(b + 36, h.QMDestZone);
  // 38 auxiliary net, 40 capability copy: zero
  b[42] = h.PCodeHi;
  b[43] = h.PRevMinor;
  // 44 capability word: zero
  PutWord(b + 46, h.OrigZone);
  PutWord(b + 48, h.DestZone);
  PutWord(b + 50, h.OrigPoint);
  PutWord(b + 52, h.DestPoint);
  // 54 product data: zero
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

namespace {

// A field's text, at most one byte less than its width, then its NUL.
void AppendText(std::string& out, const char* field, size_t width) {
  const void* nul = std::memchr(field, '\0', width - 1);
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width - 1;
  out.append(field, len);
  out.push_back('\0');
}

// The date field: always 19 characters and its NUL, a shorter date padded
// with blanks, so that tossers reading a fixed 20-byte field and tossers
// reading up to the NUL frame the fields after it alike.
void AppendDate(std::string& out, const char* field, size_t width) {
  const size_t start = out.size();
  AppendText(out, field, width);
  out.pop_back();
  out.resize(start + width - 1, ' ');
  out.push_back('\0');
}

// Reads a NUL-terminated text of at most max bytes into a field.
bool ReadText(const unsigned char* p, size_t len, size_t& at, char* field, size_t width,
              size_t max) {
  size_t start = at;
  while (at < len && p[at] != 0) {
    if (at - start >= max) return false;
    ++at;
  }
  if (at >= len) return false;
  SetField(field, width, std::string_view(reinterpret_cast<const char*>(p + start), at - start));
  ++at;
  return true;
}

}  // namespace

void AppendPacketMessage(const PktMessage& m, std::string& out) {
  AppendWord(out, 2);
  AppendWord(out, m.OrigNode);
  AppendWord(out, m.DestNode);
  AppendWord(out, m.OrigNet);
  AppendWord(out, m.DestNet);
  AppendWord(out, m.Attr);
  AppendWord(out, m.Cost);
  AppendDate(out, m.Date, sizeof m.Date);
  AppendText(out, m.Too, sizeof m.Too);
  AppendText(out, m.From, sizeof m.From);
  AppendText(out, m.Subject, sizeof m.Subject);
}

std::string PacketMessage(const PktMessage& m) {
  std::string out;
  out.reserve(178);
  AppendPacketMessage(m, out);
  return out;
}

bool DecodePacketMessage(const unsigned char* p, size_t len, PktMessage& m, size_t& used) {
  if (len < 14 || GetWord(p) != 2) return false;
  m = PktMessage{};
  m.Version = 2;
  m.OrigNode = GetWord(p + 2);
  m.DestNode = GetWord(p + 4);
  m.OrigNet = GetWord(p + 6);
  m.DestNet = GetWord(p + 8);
  m.Attr = GetWord(p + 10);
  m.Cost = GetWord(p + 12);
  size_t at = 14;
  if (!ReadText(p, len, at, m.Date, sizeof m.Date, 19)) return false;
  if (!ReadText(p, len, at, m.Too, sizeof m.Too, 35)) return false;
  if (!ReadText(p, len, at, m.From, sizeof m.From, 35)) return false;
  if (!ReadText(p, len, at, m.Subject, sizeof m.Subject, 71)) return false;
  used = at;
  return true;
}
