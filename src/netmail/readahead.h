// Reading the folder's messages ahead of the scan: a thread of its own opens,
// checks and reads the start of the next few messages while the scan packs,
// marks and logs the one before, so the two kinds of work overlap.  It only
// opens and reads; everything it finds, failures included, is handed over in
// folder order and acted on by the scan as if it had read the message itself.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netmail/folder.h"
#include "netmail/message.h"

class ReadAhead {
 public:
  // Starts reading messages (in that order) from the folder netPath; zones
  // default to mainZone.  Where no thread can be started (or ownThread is
  // false), each message is read when the scan asks for it.
  ReadAhead(const std::string& netPath, const std::vector<MsgEntry>& messages,
            uint16_t mainZone, bool ownThread = true);
  // Stops the reading and closes whatever was read and not taken.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The start of the next message, waiting until it is read; it stays the
  // caller's until Done().
  MessageStart& Next();
  // Hands the start taken by Next() back for a later message.
  void Done();

 private:
  void Run();
  // Reads message i into its slot; true when the reading failed.
  bool ReadOne(size_t i);

  // Messages read but not yet taken; the reader rests when they fill the
  // ring and goes on once half of it is free again.
  static constexpr size_t Slots = 16;

  const std::string& netPath_;
  const std::vector<MsgEntry>& messages_;
  const uint16_t mainZone_;
  std::vector<MessageStart> ring_;
  std::mutex lock_;
  std::condition_variable readOne_, freeSome_;
  size_t filled_ = 0;      // starts read and not handed back
  size_t taken_ = 0;       // messages handed to the scan so far
  bool readerWaits_ = false, scanWaits_ = false, stop_ = false;
  std::thread reader_;
};
