// The dry run.
#include "netmail/dryrun.h"

#include <cstring>
#include <set>
#include <string>

#include "fidonet/bytes.h"
#include "kit/files.h"
#include "kit/strings.h"
#include "misc/address.h"
#include "misc/text.h"
#include "netmail/attach.h"
#include "netmail/message.h"
#include "netmail/pack.h"
#include "netmail/reasons.h"
#include "netmail/routing.h"
#include "platform/console.h"

namespace {

// What the walk has done so far, as a run would have: the files it would
// have placed in an outbound directory or erased by KFS, and the counts.
struct Walk {
  const Config& Cfg;
  const RunOptions& Opts;
  const AttachGuard& Guard;
  std::set<std::string> Placed, Erased;
  std::set<int> PacketFeeds;  // feeds whose temporary packet the run made
  int Read = 0, Sent = 0, Killed = 0, Stay = 0;
  bool Stopped = false;  // the run would have stopped here
};

// The files of an exported file attach: each with what happens to it, or
// the first refusal (a run copies the others and holds the message back).
std::string Files(Walk& w, const StoredMessage& msg, const FeedRec& feed, std::string& refused) {
  Kludges k = msg.K();
  // Both flags: the run warns and truncates, KFS is dropped for every file.
  if (k.DelFileSent && k.TruncFileSent) k.DelFileSent = false;
  const bool erase = !w.Opts.TestMode && !feed.NoKFS, cut = !w.Opts.TestMode && !feed.NoTFS;
  std::string list;
  const bool remote = !(msg.Header().Attrib & _Local);
  for (const std::string& file : AttachedFiles(msg.Header())) {
    CopyVerdict v = CheckAttachedFile(file, remote, w.Guard, feed);
    // What this walk has placed or erased already, as the run would have.
    if (v.Why == FileRefusal::None && w.Placed.count(v.Target)) v.Why = FileRefusal::InOutbound;
    if (v.Why == FileRefusal::None && w.Erased.count(file)) v.Why = FileRefusal::Missing;
    if (v.Why != FileRefusal::None) {
      if (refused.empty()) refused = "attached file " + ShownText(file) + " " + VerdictText(v);
      continue;
    }
    const std::string& target = v.Target;
    w.Placed.insert(target);
    std::string what;
    if (k.DelFileSent) what = erase ? " (then deleted)" : " (KFS: kept)";
    if (k.DelFileSent && erase) w.Erased.insert(file);
    if (k.TruncFileSent) what = cut ? " (then truncated)" : " (TFS: kept whole)";
    list += (list.empty() ? "" : ", ") + ShownText(file) + " to " + ShownText(target) + what;
  }
  return list;
}

// What a run would do with an exported message, in words.
std::string Export(Walk& w, const StoredMessage& msg, const RouteDecision& d) {
  const FeedRec& feed = w.Cfg.Feeds[d.Feed];
  const NetMsg& m = msg.Header();
  const bool arcmail = IsArcmailNotice(m);
  if (!arcmail && !w.PacketFeeds.count(d.Feed)) {
    if (Exist(feed.TmpPktFN)) {
      w.Stopped = true;
      return "a run stops here with 253: an old temporary packet " + feed.TmpPktFN +
             " is in the current directory; move it first";
    }
    w.PacketFeeds.insert(d.Feed);
  }
  std::string refused, files;
  if (m.Attrib & _File) files = Files(w, msg, feed, refused);
  if (!refused.empty()) {
    ++w.Stay;
    return "stays: " + refused + "; the message is for " + TakenBy(d, w.Cfg.Feeds);
  }
  std::string how = arcmail ? "ARCmail notice, files only, for " : "exported to ";
  how += TakenBy(d, w.Cfg.Feeds);
  if (w.Opts.TestMode)
    how += "; left as it is (test mode)";
  else if (m.Attrib & _KillSent)
    how += "; killed", ++w.Killed;
  else
    how += "; marked sent", ++w.Sent;
  if (w.Opts.TestMode) ++w.Sent;
  if (m.Attrib & _File) how += "; files: " + (files.empty() ? std::string("none") : files);
  return how;
}

void Predict(Walk& w, StoredMessage& msg, const MsgEntry& e) {
  if (!msg.Open(w.Cfg.NetPath + "/" + e.Name(), w.Cfg.Zone, true)) return;
  ++w.Read;
  const NetMsg& m = msg.Header();
  const RouteDecision d = ChooseFeed(m, msg.K(), w.Cfg.Feeds);
  const std::string head = "Msg#" + MsgNumField(Int_to_Str(e.Number)) + " from " +
                           Trim(FieldText(m.WhoFrom, 36)) + " @ " +
                           AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point) + " to " +
                           Trim(FieldText(m.WhoTo, 36)) + " @ " +
                           AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point) + ": ";
  std::string what;
  if (d.Exported()) {
    what = Export(w, msg, d);
  } else {
    what = "stays: " + StayReason(d, w.Cfg.Feeds);
    ++w.Stay;
  }
  msg.Close();
  ConsoleLine(head + what);
}

}  // namespace

int DryRun(const Config& cfg, const RunOptions& opts, const FolderListing& folder,
           const AttachGuard& guard) {
  Walk w{cfg, opts, guard, {}, {}, {}};
  StoredMessage msg;
  ConsoleLine("Dry run: what a run would do with each message; nothing is written.");
  if (folder.Error)
    ConsoleLine("? A run would stop with 254: the netmail folder \"" + cfg.NetPath +
                "\" cannot be read (" + std::strerror(folder.Error) + ").");
  for (const MsgEntry& e : folder.Messages) {
    Predict(w, msg, e);
    if (w.Stopped) break;
  }
  // The packets are placed after the scan: an outbound directory that
  // cannot take them fails the run when the messages are marked already.
  for (int n : w.PacketFeeds) {
    const std::string problem = DirectoryProblem(cfg.Feeds[n].FTPOutPath);
    if (!problem.empty())
      ConsoleLine("? A run would end with 255 after marking these messages: FTPOUT \"" +
                  cfg.Feeds[n].FTPOutPath + "\" of " + FeedLabel(n, cfg.Feeds) + " is " + problem +
                  ".");
  }
  ConsoleLine();
  ConsoleLine("Dry run: " + Int_to_Str(w.Read) + " messages read; " +
              Int_to_Str(w.Sent + w.Killed) + " would be exported (" + Int_to_Str(w.Sent) +
              (opts.TestMode ? " left as they are" : " marked sent") + ", " + Int_to_Str(w.Killed) +
              " killed), " + Int_to_Str(w.Stay) + " stay." +
              (w.Stopped ? " The run would stop with 253." : ""));
  return 0;
}
