// The walk over the netmail folder, one message at a time.
#include "netmail/scan.h"

#include "fidonet/bytes.h"
#include "kit/strings.h"
#include "log/log.h"
#include "misc/address.h"
#include "misc/text.h"
#include "netmail/attach.h"
#include "netmail/disposition.h"
#include "netmail/message.h"
#include "netmail/pack.h"
#include "netmail/readahead.h"
#include "netmail/reasons.h"
#include "netmail/routing.h"
#include "platform/console.h"
#include "platform/fault.h"

namespace {

// What the steps of the scan share for the whole walk.
struct Scan {
  const Config& Cfg;
  const RunOptions& Opts;
  PacketTable& Packets;
  const AttachGuard& Guard;
  const PlainRenameCheck& PlainRenameOk;  // the run's lock, for checked plain renames
  ReadAhead& Ahead;
  StoredMessage Msg;
  MessagePacker Packer;
  ScanResult Result;
};

// A diagnostic line: to the log with -V, to the console with -D.
void DebugLine(const RunOptions& o, char mark, const std::string& text) {
  if (o.LogDebug) Outlog('F', mark, text);
  if (o.Debug) ConsoleLine(text);
}

void DebugLines(const RunOptions& o, const std::string& msgNum, const StoredMessage& msg,
                const RouteDecision& route, const FeedTable& feeds) {
  if (!o.Debug && !o.LogDebug) return;
  const NetMsg& m = msg.Header();
  const Kludges& k = msg.K();
  const std::string num = MsgNumField(msgNum);
  // The names as lines may show them: a control byte of a name is "?".
  const std::string from = ShownText(Trim(FieldText(m.WhoFrom, 36)));
  const std::string to = ShownText(Trim(FieldText(m.WhoTo, 36)));
  DebugLine(o, '!', "Debug: Msg#" + num + " From=" + from + " @ " +
                        AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point));
  DebugLine(o, '!', "Debug: Msg#" + num + "   To=" + to + " @ " +
                        AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point));
  std::string attribs = "        Attribs: ";
  if (m.Attrib & _Crash) attribs += "CRASH ";
  if (m.Attrib & _KillSent) attribs += "KILL ";
  if (m.Attrib & _File) attribs += "FILE ";
  if (k.Direct) attribs += "DIR ";
  if (k.Immediate) attribs += "IMM ";
  if (k.DelFileSent) attribs += "KFS ";
  if (k.TruncFileSent) attribs += "TFS ";
  DebugLine(o, '!', attribs);
  if (m.Attrib & _Sent)
    DebugLine(o, ' ', "       Message Marked SENT already - Ignoring message.");
  else if (!route.Exported())
    DebugLine(o, ' ', "       Message stays: " + StayReason(route, feeds) + ".");
}

// A message for a feed that cannot be opened for writing: it is not
// exported, since it could never be marked sent and would go again with
// every run.
void CannotMarkSent(Scan& s, const std::string& msgNum) {
  const std::string line =
      "Message #" + msgNum + " cannot be marked sent (read-only): not exported.";
  Outlog('F', '?', line);
  ConsoleLine("? " + line);
  s.Msg.Close();
  ++s.Result.ReadOnly;
}

// Takes the last message out of the packet on the way out of a fatal
// error; a failure here leaves the first error to be reported.
void TakeBackQuietly(TempPacket& pkt) {
  try {
    pkt.TakeBackLast();
  } catch (const FatalError&) {
  }
}

// One message down the road.
void HandleMessage(Scan& s, const MsgEntry& e) {
  const std::string msgNum = Int_to_Str(e.Number);
  StoredMessage& msg = s.Msg;
  const bool opened = msg.Take(s.Ahead.Next());
  s.Ahead.Done();
  if (!opened) return;
  const RouteDecision route = ChooseFeed(msg.Header(), msg.K(), s.Cfg.Feeds);
  DebugLines(s.Opts, msgNum, msg, route, s.Cfg.Feeds);
  if (!route.Exported()) {
    msg.Close();
    return;
  }
  if (msg.ReadOnly()) return CannotMarkSent(s, msgNum);
  const FeedRec& feed = s.Cfg.Feeds[route.Feed];
  TempPacket* pkt = nullptr;
  if (!IsArcmailNotice(msg.Header())) {
    pkt = &FeedPacket(s.Packets, route.Feed, feed, s.PlainRenameOk);
    s.Packer.Pack(msg, *pkt);
  }
  // From here to the mark the message lies packed but unmarked: a fatal
  // error takes it back out of the packet, so it is sent once, later.
  bool marked = false;
  try {
    CopyStatus copied = CopyStatus::Copied;
    if (msg.Header().Attrib & _File)
      copied = AttachFiles(msg.Header(), msg.K(), feed, s.Opts.TestMode, msgNum, s.Guard,
                           s.PlainRenameOk);
    if (copied != CopyStatus::Copied) {
      // Held back until its files can go with it: it stays unsent in the
      // folder, so it leaves the packet again and goes with a later run, once.
      msg.Close();
      if (pkt) pkt->TakeBackLast();
      ++s.Result.HeldBack;
      return;
    }
    Dispose(msg, msgNum, route, feed, s.Opts.TestMode, marked);
  } catch (const FatalError&) {
    if (pkt && !marked) TakeBackQuietly(*pkt);
    throw;
  }
  s.Result.DidSomething = true;
  ++s.Result.Exported;
}

}  // namespace

ScanResult ScanNetMail(const Config& cfg, const RunOptions& opts, const FolderListing& folder,
                       PacketTable& packets, const AttachGuard& guard,
                       const PlainRenameCheck& plainRenameOk) {
  ReadAhead ahead(cfg.NetPath, folder.Messages, cfg.Zone);
  Scan s{cfg, opts, packets, guard, plainRenameOk, ahead, StoredMessage(), MessagePacker(cfg),
         ScanResult()};
  for (const MsgEntry& e : folder.Messages) HandleMessage(s, e);
  return s.Result;
}
