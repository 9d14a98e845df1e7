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

// The result line and the names line of a message in the log and on the
// console; a routed message names the feed that carried it.  The console
// sets an unrouted KILLED names line one column further right.
void ResultLines(const std::string& head, const std::string& names, const RouteDecision& route,
                 const FeedRec& f, bool killed) {
  std::string second;
  second.reserve(names.size() + 40);
  second += route.Routed ? "  (R)      " : "           ";
  second += names;
  if (route.Routed) {
    second += " (via: ";
    second += AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint);
    second += ')';
  }
  OutlogLines({{'F', ':', head}, {'F', ' ', second}});
  ConsoleWrite(": ");
  ConsoleLine(head);
  ConsoleWrite(route.Routed ? "    (R)     " : killed ? "            " : "           ");
  ConsoleLine(std::string_view(second).substr(11));
}

// "Message #<number> <from> > <to> : <what>".
std::string ResultLine(std::string_view number, const NetMsg& m, const char* what) {
  std::string line;
  line.reserve(80);
  line += "Message #";
  line += number;
  line += ' ';
  line += AddrText(m.Orig_Zone, m.Orig_Net, m.Orig_Node, m.Orig_Point);
  line += Arrow;
  line += AddrText(m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point);
  line += what;
  return line;
}

}  // namespace

void Dispose(StoredMessage& msg, const std::string& msgNum, const RouteDecision& route,
             const FeedRec& feed, bool testMode, bool& marked) {
  const NetMsg& m = msg.Header();
  std::string names;
  names.reserve(90);
  names += "From: ";
  names += ShownText(FieldText(m.WhoFrom, 36));
  names += Arrow;
  names += "To: ";
  names += ShownText(FieldText(m.WhoTo, 36));
  if (m.Attrib & _KillSent) {
    msg.Close();
    if (!testMode) {
      EraseOrFail(msg.Path());
      marked = true;
    } else {
      ConsoleLine("Test Mode Active!");
    }
    ResultLines(ResultLine(MsgNumField(msgNum), m, " : KILLED"), names, route, feed, true);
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
  ResultLines(ResultLine(msgNum, m, " : SENT "), names, route, feed, false);
}
