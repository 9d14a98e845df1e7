// Which feed takes a message, and the vetoes.
#include "config/feeds.h"
#include "config/routes.h"
#include "misc/program.h"
#include "netmail/scan.h"

bool NetmailScan::RouteMsg(int FeedRec) {
  const auto& rules = AddressRec[FeedRec].Rules;
  const NetMsg& m = NetMsgRec;
  size_t i = 0;
  for (; i < rules.size(); ++i)
    if (rules[i].Action == 'I' &&
        RuleMatches(rules[i], m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point))
      break;
  if (i == rules.size()) return false;
  Routed = true;
  for (size_t j = i + 1; j < rules.size(); ++j)
    if (rules[j].Action == 'E' &&
        RuleMatches(rules[j], m.Dest_Zone, m.Dest_Net, m.Dest_Node, m.Dest_Point)) {
      Routed = false;
      return false;
    }
  return true;
}

bool NetmailScan::SendMsg(int Index) {
  Routed = false;
  const FeedRec& f = AddressRec[Index];
  const NetMsg& m = NetMsgRec;
  if (f.FTPZone == m.Dest_Zone && f.FTPNet == m.Dest_Net && f.FTPNode == m.Dest_Node &&
      f.FTPPoint == m.Dest_Point)
    return true;
  return RouteMsg(Index);
}

void NetmailScan::SelectFeed() {
  AddrIdx = 1;
  FoundAddr = false;
  while (!FoundAddr && AddrIdx <= MAXFEEDS && AddressRec[AddrIdx].Defined) {
    if (SendMsg(AddrIdx))
      FoundAddr = true;
    else
      ++AddrIdx;
  }
  const uint16_t attrib = NetMsgRec.Attrib;
  if ((attrib & _File) && Routed) FoundAddr = false;
  if (!FoundAddr) return;
  const FeedRec& f = AddressRec[AddrIdx];
  if ((K.Direct && f.Ignore_DIR) || K.Locked) FoundAddr = false;
  if (!FoundAddr) return;
  if ((K.Immediate && !f.Send_IMM) || (attrib & _Sent) || ((attrib & _Crash) && !f.Send_Crash))
    FoundAddr = false;
}
