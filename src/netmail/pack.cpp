// Packing an exported message.
#include "netmail/pack.h"

#include <cstring>

#include "fidonet/bytes.h"
#include "fidonet/names.h"
#include "fidonet/packet.h"
#include "kit/strings.h"
#include "misc/program.h"
#include "misc/text.h"
#include "netmail/texttrim.h"
#include "platform/fault.h"

namespace {

// The largest packed message that is appended with a single write.
constexpr size_t WholeAppend = 1 << 20;

}  // namespace

PktMessage PackedHeader(const NetMsg& m) {
  PktMessage pm{};
  pm.OrigNode = m.Orig_Node;
  pm.DestNode = m.Dest_Node;
  pm.OrigNet = m.Orig_Net;
  pm.DestNet = m.Dest_Net;
  pm.Attr = m.Attrib;
  pm.Cost = m.Cost;
  std::memcpy(pm.Date, m.Date, sizeof pm.Date);
  std::memcpy(pm.Too, m.WhoTo, sizeof pm.Too);
  std::memcpy(pm.From, m.WhoFrom, sizeof pm.From);
  std::memcpy(pm.Subject, m.Subj, sizeof pm.Subject);
  return pm;
}

bool IsArcmailNotice(const NetMsg& m) {
  return Upper(FieldText(m.WhoFrom, sizeof m.WhoFrom)) == "ARCMAIL";
}

MessagePacker::MessagePacker(const Config& cfg)
    : viaHead_("\r\x01Via " + PrgName + " v" + Version + "  " + IntStr(cfg.Zone, 0) + ":" +
               IntStr(cfg.Net, 0) + "/" + IntStr(cfg.Node, 0) + "." + IntStr(cfg.Point, 0) +
               " on ") {}

void MessagePacker::AppendViaLine() {
  out_ += viaHead_;
  out_ += MsgDateStamp();
  out_ += "\n\r";
  out_.push_back('\0');
}

void MessagePacker::Pack(StoredMessage& msg, TempPacket& pkt) {
  out_.clear();
  AppendPacketMessage(PackedHeader(msg.Header()), out_);
  pkt.BeginMessage();
  TextTrimmer trim;
  std::string_view text = msg.FirstText();
  trim.Feed(text.data(), text.size(), out_);
  // A message of up to WholeAppend bytes (all netmail in practice) is
  // gathered whole and goes into the packet with one write, so a run
  // killed while it is copied leaves no part of it behind.  A longer text
  // goes in pieces of that size, which keeps memory small; a kill between
  // two pieces leaves its beginning at the packet's end, while the stored
  // message itself stays unmarked in the folder.
  // Room for a whole piece at once, so the buffer never doubles past it.
  if (msg.MoreText()) out_.reserve(WholeAppend + TextBufSize + 256);
  try {
    while (msg.MoreText()) {
      if (out_.size() >= WholeAppend) {
        pkt.Write(out_);
        out_.clear();
      }
      text = msg.NextText();
      trim.Feed(text.data(), text.size(), out_);
    }
  } catch (const FatalError&) {
    pkt.DropBegun();  // a read that failed half-way leaves no part behind
    throw;
  }
  trim.Finish();
  AppendViaLine();
  pkt.Write(out_);
  pkt.EndMessage();
  if (out_.capacity() > WholeAppend + TextBufSize + 256) std::string().swap(out_);
}
