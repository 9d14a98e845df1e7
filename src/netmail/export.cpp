// Packing an exported message into its feed's temporary packet, and the
// disposition of the stored message afterwards.
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "config/feeds.h"
#include "config/settings.h"
#include "fidonet/bytes.h"
#include "fidonet/names.h"
#include "fidonet/packet.h"
#include "fidonet/temppkt.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "misc/program.h"
#include "misc/text.h"
#include "netmail/scan.h"
#include "netmail/scanbuf.h"
#include "netmail/texttrim.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"

namespace {

const std::string Arrow = " \x10 ";

// The largest packed message that is appended with a single write.
constexpr size_t WholeAppend = 1 << 20;

// Appends the Via line that ends every packed message, its closing NUL
// included: this system's address and the date and time.
void AppendViaLine(std::string& out) {
  static const std::string head = "\r\x01Via NMGATE v0.82\xE1  " + IntStr(Zone, 0) + ":" +
                                  IntStr(Net, 0) + "/" + IntStr(Node, 0) + "." + IntStr(Point, 0) +
                                  " on ";
  out += head;
  out += MsgDateStamp();
  out += "\n\r";
  out.push_back('\0');
}

// Cuts a temporary packet back to the length it had before a message whose
// append failed, so that it never holds part of a message.
void CutBack(FileHandle& pkt, const std::string& name, int64_t length) {
  if (pkt.IsOpen()) {
    TheDisk().Truncate(pkt.Fd(), length);
    TheDisk().Close(pkt.Release());
    return;
  }
  int fd = TheDisk().Open(name, O_WRONLY, 0666);
  if (fd >= 0) {
    TheDisk().Truncate(fd, length);
    TheDisk().Close(fd);
  }
}

}  // namespace

void NetmailScan::PackMessage(FileHandle& msgFile, size_t textInBuf, bool moreText) {
  FeedRec& f = AddressRec[AddrIdx];
  const NetMsg& m = NetMsgRec;
  PM = PktMessage{};
  PM.OrigNode = m.Orig_Node;
  PM.DestNode = m.Dest_Node;
  PM.OrigNet = m.Orig_Net;
  PM.DestNet = m.Dest_Net;
  PM.Attr = m.Attrib;
  PM.Cost = m.Cost;
  std::memcpy(PM.Date, m.Date, sizeof PM.Date);
  std::memcpy(PM.Too, m.WhoTo, sizeof PM.Too);
  std::memcpy(PM.From, m.WhoFrom, sizeof PM.From);
  std::memcpy(PM.Subject, m.Subj, sizeof PM.Subject);
  PM.AreaName.clear();

  // ARCmail notices are not packed; their files and disposition follow.
  if (Upper(FieldText(PM.From, sizeof PM.From)) == "ARCMAIL") return;

  static std::string out;
  out.clear();
  out += PacketMessage();
  if (!f.TmpPktExists) {
    MakeTempPacket(f.TmpPktFN, PacketEnds{f.Zone, f.Net, f.Node, f.Point, f.FTPZone, f.FTPNet,
                                          f.FTPNode, f.FTPPoint, f.PktPassword});
    f.TmpPktExists = true;
    f.TmpPktLen = static_cast<int64_t>(PktHeader::Size);
  }
  FileHandle pkt = OpenOrFail(f.TmpPktFN, O_WRONLY | O_APPEND);
  int64_t written = 0;
  try {
    TextTrimmer trim;
    trim.Feed(reinterpret_cast<const char*>(MsgBuf) + NetMsg::Size, textInBuf, out);
    unsigned char* chunk = MsgBuf + NetMsg::Size;
    // A message of up to WholeAppend bytes (all netmail in practice) is
    // gathered whole and goes into the packet with one write, so a run
    // killed while it is copied leaves no part of it behind.  A longer text
    // goes in pieces of that size, which keeps memory small; a kill between
    // two pieces leaves its beginning at the packet's end, while the stored
    // message itself stays unmarked in the folder.
    while (moreText) {
      if (out.size() >= WholeAppend) {
        pkt.Write(out);
        written += static_cast<int64_t>(out.size());
        out.clear();
      }
      size_t n = msgFile.Read(chunk, TextBufSize);
      trim.Feed(reinterpret_cast<const char*>(chunk), n, out);
      moreText = n == TextBufSize;
    }
    trim.Finish();
    AppendViaLine(out);
    pkt.Write(out);
    written += static_cast<int64_t>(out.size());
    pkt.Close();
    if (out.capacity() > 2 * WholeAppend) std::string().swap(out);
  } catch (const FatalError&) {
    CutBack(pkt, f.TmpPktFN, f.TmpPktLen);
    throw;
  }
  Packed = true;
  PackedAt = f.TmpPktLen;
  f.TmpPktLen += written;
  ++f.TmpPktMsgs;
}

void NetmailScan::TakeBackFromPacket() {
  FeedRec& f = AddressRec[AddrIdx];
  FileHandle pkt = OpenOrFail(f.TmpPktFN, O_WRONLY);
  if (TheDisk().Truncate(pkt.Fd(), PackedAt) != 0) FatalErrno(errno, IoKind::Write);
  pkt.Close();
  f.TmpPktLen = PackedAt;
  --f.TmpPktMsgs;
  Packed = false;
}

// The stored message is still open from its reading: its header is
// rewritten through the same handle, which spares a second open.
void NetmailScan::Disposition(FileHandle& msgFile) {
  if (CopyStat != 0) {
    // Held back until its files can go with it: it stays unsent in the
    // folder, so it leaves the packet again and goes with a later run, once.
    msgFile.Close();
    if (Packed) TakeBackFromPacket();
    return;
  }
  const NetMsg& m = NetMsgRec;
  const std::string from = FieldText(m.WhoFrom, 36);
  const std::string to = FieldText(m.WhoTo, 36);
  if (m.Attrib & _KillSent) {
    msgFile.Close();
    if (!TestMode)
      EraseOrFail(NetMsgFN);
    else
      ConsoleLine("Test Mode Active!");
    const std::string head = "Message #" + MsgNumField(MsgNum) + " " + SourceAddr + Arrow +
                             DestAddr + " : KILLED";
    Outlog('F', ':', head);
    const FeedRec& f = AddressRec[AddrIdx];
    const std::string feed = AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
    if (Routed)
      Outlog('F', ' ', "  (R)      From: " + from + Arrow + "To: " + to + " (via: " + feed + ")");
    else
      Outlog('F', ' ', "           From: " + from + Arrow + "To: " + to);
    ConsoleLine(": " + head);
    if (Routed)
      ConsoleLine("    (R)     From: " + from + Arrow + "To: " + to + " (via: " + feed + ")");
    else
      ConsoleLine("            From: " + from + Arrow + "To: " + to);
  } else {
    if (!TestMode) {
      NetMsgRec.Attrib |= _Sent;
      msgFile.WriteAt(EncodeNetMsg(NetMsgRec), 0);
      msgFile.Close();
    } else {
      msgFile.Close();
      ConsoleLine("Test Mode Active!");
    }
    const std::string head =
        "Message #" + MsgNum + " " + SourceAddr + Arrow + DestAddr + " : SENT ";
    const std::string names = "           From: " + from + Arrow + "To: " + to;
    Outlog('F', ':', head);
    Outlog('F', ' ', names);
    ConsoleLine(": " + head);
    ConsoleLine(names);
  }
  DidSomething = true;
}
