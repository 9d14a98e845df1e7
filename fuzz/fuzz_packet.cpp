// Fuzz target: packet serialisation: what is encoded decodes to the same
// record, with texts cut to what the packet format allows and the date
// padded with blanks to its full field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fidonet/bytes.h"
#include "fidonet/packet.h"
#include "fidonet/records.h"

namespace {

bool SameText(const char* a, size_t wa, const char* b, size_t wb, size_t limit) {
  std::string x = FieldText(a, wa), y = FieldText(b, wb);
  if (x.size() > limit) x.resize(limit);
  return x == y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char raw[14 + 20 + 36 + 36 + 72 + 58] = {};
  std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
  PktMessage m{};
  m.OrigNode = GetWord(raw + 2);
  m.DestNode = GetWord(raw + 4);
  m.OrigNet = GetWord(raw + 6);
  m.DestNet = GetWord(raw + 8);
  m.Attr = GetWord(raw + 10);
  m.Cost = GetWord(raw + 12);
  std::memcpy(m.Date, raw + 14, 20);
  std::memcpy(m.Too, raw + 34, 36);
  std::memcpy(m.From, raw + 70, 36);
  std::memcpy(m.Subject, raw + 106, 72);
  std::string bytes = PacketMessage(m);
  if (bytes.size() < 37 || bytes.size() > 178) __builtin_trap();
  // The date always fills the fixed 20-byte field: 19 characters, then NUL.
  if (bytes[33] != '\0' || std::memchr(bytes.data() + 14, '\0', 19) != nullptr) __builtin_trap();
  PktMessage d;
  size_t used = 0;
  if (!DecodePacketMessage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d,
                           used))
    __builtin_trap();
  if (used != bytes.size()) __builtin_trap();
  if (d.OrigNode != m.OrigNode || d.DestNode != m.DestNode || d.OrigNet != m.OrigNet ||
      d.DestNet != m.DestNet || d.Attr != m.Attr || d.Cost != m.Cost)
    __builtin_trap();
  std::string date = FieldText(m.Date, 20);
  date.resize(19, ' ');
  if (FieldText(d.Date, 20) != date || !SameText(m.Too, 36, d.Too, 36, 35) ||
      !SameText(m.From, 36, d.From, 36, 35) || !SameText(m.Subject, 72, d.Subject, 72, 71))
    __builtin_trap();

  // The packet header: every field but the constants comes back.
  PktHeader h = DecodePktHeader(raw + 178);
  std::string hb = PacketHeader(h);
  if (hb.size() != PktHeader::Size) __builtin_trap();
  PktHeader g = DecodePktHeader(reinterpret_cast<const unsigned char*>(hb.data()));
  if (g.Version != 2 || g.AuxNet != 0 || g.CWValidate != 0 || g.CWCapWord != 0 || g.LongData != 0)
    __builtin_trap();
  if (g.OrigNode != h.OrigNode || g.DestZone != h.DestZone || g.DestPoint != h.DestPoint ||
      std::memcmp(g.Password, h.Password, 8) != 0)
    __builtin_trap();

  // Arbitrary bytes as a packed message never read past the end.
  DecodePacketMessage(data, size, d, used);
  return 0;
}
