// Marking or killing an exported message.
#include "netmail/disposition.h"

#include "fidonet/bytes.h"
#include "log/log.h"
#include "misc/address.h"
#include "misc/text.h"
#include "platform/console.h"
#include "platform/file.h"

namespace {

const std::string Arrow = " \x10 ";

void Killed(const std::string& head, const std::string& names, const RouteDecision& route,
            const FeedRec& f) {
  const std::string feed = AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
  const std::string second = route.Routed ? "  (R)      " + names + " (via: " + feed + ")"
                                           : "           " + names;
  OutlogLines({{'F', ':', head}, {'F', ' ', second}});
  ConsoleLine(": " + head);
  if (route.Routed)
    ConsoleLine("    (R)     " + names + " (via: " + feed + ")");
  else
    ConsoleLine("            " + names);
}

}  // namespace

void Dispose(StoredMessage& msg, const std::string& msgNum, const RouteDecision& route,
             const FeedRec& feed, bool testMode, bool& marked) {
  const NetMsg& m = msg.Header();
  const std::string source = AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point);
  const std::string dest = AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
  const std::string names =
      "From: " + ShownText(FieldText(m.WhoFrom, 36)) + Arrow + "To: " +
      ShownText(FieldText(m.WhoTo, 36));
  if (m.Attrib & _KillSent) {
    msg.Close();
    if (!testMode) {
      EraseOrFail(msg.Path());
      marked = true;
    } else {
      ConsoleLine("Test Mode Active!");
    }
    Killed("Message #" + MsgNumField(msgNum) + " " + source + Arrow + dest + " : KILLED", names,
           route, feed);
    return;
  }
  if (!testMode) {
    msg.MarkSent();
    marked = true;
    msg.Close();
  } else {
    msg.Close();
    ConsoleLine("Test Mode Active!");
  }
  const std::string head = "Message #" + msgNum + " " + source + Arrow + dest + " : SENT ";
  // A routed message names the feed that carried it, as its KILLED line does.
  const std::string via =
      route.Routed ? " (via: " + AddrText(feed.FTPZone, feed.FTPNet, feed.FTPNode, feed.FTPPoint) +
                         ")"
                   : "";
  OutlogLines(
      {{'F', ':', head}, {'F', ' ', (route.Routed ? "  (R)      " : "           ") + names + via}});
  ConsoleLine(": " + head);
  ConsoleLine((route.Routed ? "    (R)     " : "           ") + names + via);
}
