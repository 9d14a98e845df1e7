// Building a stored message from its parts.
#include "fidonet/letter.h"

#include <cstdio>
#include <cstring>

#include "fidonet/records.h"

namespace {

// Copies a text into a NUL-padded header field, leaving room for a NUL.
void Field(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

// zone:net/node of an address, without the point (INTL carries no points).
std::string NodeText(const FidoAddr& a) {
  return std::to_string(a.Zone) + ":" + std::to_string(a.Net) + "/" + std::to_string(a.Node);
}

// The kludge lines at the start of the text; the gateway reads only the
// first 255 bytes of a text for them, so they come first and are short.
std::string Kludges(const Letter& l) {
  std::string k = "\x01INTL " + NodeText(l.Dest) + " " + NodeText(l.Orig) + "\r";
  if (l.Orig.Point) k += "\x01" "FMPT " + std::to_string(l.Orig.Point) + "\r";
  if (l.Dest.Point) k += "\x01TOPT " + std::to_string(l.Dest.Point) + "\r";
  if (!l.Flags.empty()) {
    k += "\x01" "FLAGS";
    for (const std::string& f : l.Flags) k += " " + f;
    k += "\r";
  }
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(l.Serial));
  k += "\x01MSGID: " + FidoAddrText(l.Orig) + " " + serial + "\r";
  return k;
}

}  // namespace

std::string FidoLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\0') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: one CR
    out += c == '\n' ? '\r' : c;
  }
  if (!out.empty() && out.back() != '\r') out += '\r';
  return out;
}

std::string StoredLetter(const Letter& l) {
  NetMsg m{};
  Field(m.WhoFrom, sizeof m.WhoFrom, l.From);
  Field(m.WhoTo, sizeof m.WhoTo, l.To);
  Field(m.Subj, sizeof m.Subj, l.Subject);
  Field(m.Date, sizeof m.Date, l.Date);
  m.Orig_Zone = l.Orig.Zone;
  m.Orig_Net = l.Orig.Net;
  m.Orig_Node = l.Orig.Node;
  m.Orig_Point = l.Orig.Point;
  m.Dest_Zone = l.Dest.Zone;
  m.Dest_Net = l.Dest.Net;
  m.Dest_Node = l.Dest.Node;
  m.Dest_Point = l.Dest.Point;
  m.Attrib = static_cast<uint16_t>(l.Attr | _Local);
  std::string bytes = EncodeNetMsg(m);
  bytes += Kludges(l);
  bytes += l.Text;
  bytes += '\0';
  return bytes;
}
