// The walk over the netmail folder and the reading of one message.
#include "netmail/scan.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "config/settings.h"
#include "fidonet/bytes.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "misc/program.h"
#include "misc/text.h"
#include "netmail/folder.h"
#include "netmail/scanbuf.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/fault.h"

// The stored message and the first chunk of its text, read at once.
unsigned char MsgBuf[NetMsg::Size + TextBufSize];

void NetmailScan::Run() {
  if (LowMsg > HighMsg) return;
  for (const MsgEntry& e : MsgList) {
    if (e.Number < LowMsg || e.Number > HighMsg) continue;
    HandleMessage(e.Number, e.Name());
  }
}

namespace {

// A diagnostic line: to the log with -V, to the console with -D.
void DebugLine(char mark, const std::string& text) {
  if (LogDebug) Outlog('F', mark, text);
  if (Debug) ConsoleLine(text);
}

}  // namespace

std::string MsgNumField(const std::string& num) {
  return num.size() >= 4 ? num : PadRight(num, 4, ' ');
}

void NetmailScan::DebugLines() {
  if (!Debug && !LogDebug) return;
  const NetMsg& m = NetMsgRec;
  const std::string num = MsgNumField(MsgNum);
  DebugLine('!', "Debug: Msg#" + num + " From=" + Trim(FieldText(m.WhoFrom, 36)) + " @ " +
                     AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point));
  DebugLine('!', "Debug: Msg#" + num + "   To=" + Trim(FieldText(m.WhoTo, 36)) + " @ " +
                     AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point));
  std::string attribs = "        Attribs: ";
  if (m.Attrib & _Crash) attribs += "CRASH ";
  if (m.Attrib & _KillSent) attribs += "KILL ";
  if (m.Attrib & _File) attribs += "FILE ";
  if (K.Direct) attribs += "DIR ";
  if (K.Immediate) attribs += "IMM ";
  if (K.DelFileSent) attribs += "KFS ";
  if (K.TruncFileSent) attribs += "TFS ";
  DebugLine('!', attribs);
  if (m.Attrib & _Sent) DebugLine(' ', "       Message Marked SENT already - Ignoring message.");
}

void NetmailScan::HandleMessage(int32_t number, const std::string& fileName) {
  C = number;
  MsgNum = Int_to_Str(C);
  NetMsgFN = InNetFolder(fileName);
  FileHandle msgFile = TryOpen(NetMsgFN, O_RDWR | O_NONBLOCK);
  if (!msgFile.IsOpen()) {
    if (errno == ENOENT) return;  // removed since the folder was listed
    FatalErrno(errno, IoKind::Read);
  }
  // One read serves a message of up to 16,000 bytes of text.
  ssize_t got = TheDisk().Read(msgFile.Fd(), MsgBuf, sizeof MsgBuf);
  if (got < 0) FatalErrno(errno, IoKind::Read);
  size_t n = static_cast<size_t>(got);
  if (n < NetMsg::Size) std::memset(MsgBuf + n, 0, NetMsg::Size - n);
  NetMsgRec = DecodeNetMsg(MsgBuf);
  const size_t textInBuf = n > NetMsg::Size ? n - NetMsg::Size : 0;
  const bool moreText = n == sizeof MsgBuf;

  char window[255];
  size_t w = textInBuf < sizeof window ? textInBuf : sizeof window;
  std::memcpy(window, MsgBuf + NetMsg::Size, w);
  std::memset(window + w, 0, sizeof window - w);
  K = ParseKludges(std::string_view(window, sizeof window), Zone);
  CompleteAddresses(NetMsgRec, K);
  DebugLines();

  const NetMsg& m = NetMsgRec;
  SourceAddr = AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point);
  DestAddr = AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
  SelectFeed();
  if (!FoundAddr) {
    msgFile.Close();
    return;
  }
  Packed = false;
  PackMessage(msgFile, textInBuf, moreText);
  CopyStat = 0;
  if (NetMsgRec.Attrib & _File) AttachFiles();
  Disposition(msgFile);
}

void ScanNetMail() {
  NetmailScan scan;
  scan.Run();
}
