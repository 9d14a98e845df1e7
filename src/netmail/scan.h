// The netmail scan: each stored message in number order is read, its
// addresses completed, a feed chosen, and an exported message packed into
// the feed's temporary packet, its attached files copied, and the stored
// message marked sent or killed.
#pragma once
#include <cstdint>
#include <string>

#include "fidonet/records.h"
#include "netmail/kludges.h"
#include "platform/file.h"

// The scan state: what the steps for one message share.
class NetmailScan {
 public:
  // Walks every message of MsgList (ScanNetMail).
  void Run();

  // Reads and handles one stored message by its file name and number.
  void HandleMessage(int32_t number, const std::string& fileName);

 private:
  // Feed choice.
  bool SendMsg(int Index);
  bool RouteMsg(int FeedRec);
  void SelectFeed();
  // Steps of one message.
  void DebugLines();
  void PackMessage(FileHandle& msgFile, size_t textInBuf, bool moreText);
  void AttachFiles();
  void Disposition(FileHandle& msgFile);
  void TakeBackFromPacket();
  void CopyOneFile(const std::string& SendFile);

  int32_t C = 0;
  std::string MsgNum;
  std::string NetMsgFN;
  NetMsg NetMsgRec{};
  Kludges K;
  bool Routed = false;
  bool FoundAddr = false;
  int AddrIdx = 1;
  std::string SourceAddr, DestAddr;
  int CopyStat = 0;
  bool Packed = false;     // the message went into the feed's packet
  int64_t PackedAt = 0;    // the packet's length before it
};

// Runs the scan over the folder (after FindHighMsg).
void ScanNetMail();
