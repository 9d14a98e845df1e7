// Reading the folder's messages ahead of the scan.
#include "netmail/readahead.h"

#include <cerrno>
#include <new>
#include <pthread.h>
#include <system_error>

ReadAhead::ReadAhead(const std::string& netPath, const std::vector<MsgEntry>& messages,
                     uint16_t mainZone, bool ownThread)
    : netPath_(netPath), messages_(messages), mainZone_(mainZone), ring_(Slots) {
  if (messages_.empty() || !ownThread) return;
  try {
    reader_ = std::thread(&ReadAhead::Run, this);
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): the scan reads each message
    // itself.
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  freeSome_.notify_one();
  if (reader_.joinable()) reader_.join();
}

void ReadAhead::Run() {
  pthread_setname_np(pthread_self(), "nmgate-read");
  for (size_t i = 0; i < messages_.size(); ++i) {
    {
      std::unique_lock<std::mutex> g(lock_);
      if (filled_ == Slots) {
        readerWaits_ = true;
        freeSome_.wait(g, [&] { return stop_ || filled_ <= Slots / 2; });
        readerWaits_ = false;
      }
      if (stop_) return;
    }
    // The slot is the reader's until it is counted as filled.
    const bool failed = ReadOne(i);
    bool wake;
    {
      std::lock_guard<std::mutex> g(lock_);
      ++filled_;
      wake = scanWaits_;
    }
    if (wake) readOne_.notify_one();
    // The scan stops at a failure; nothing after it is read.
    if (failed) return;
  }
}

bool ReadAhead::ReadOne(size_t i) {
  MessageStart& slot = ring_[i % Slots];
  try {
    // Built in the slot's own name, whose room serves message after message.
    slot.Path = netPath_;
    slot.Path += '/';
    slot.Path += messages_[i].Name();
    ReadMessageStart(slot, mainZone_, false);
  } catch (const std::bad_alloc&) {
    slot.File = FileHandle();
    slot.Err = ENOMEM;
    slot.Result = MessageStart::Outcome::OpenFailed;
  }
  return slot.Result != MessageStart::Outcome::Read &&
         slot.Result != MessageStart::Outcome::Skipped;
}

MessageStart& ReadAhead::Next() {
  if (!reader_.joinable()) {
    ReadOne(taken_);
    return ring_[taken_ % Slots];
  }
  std::unique_lock<std::mutex> g(lock_);
  if (filled_ == 0) {
    scanWaits_ = true;
    readOne_.wait(g, [&] { return filled_ > 0; });
    scanWaits_ = false;
  }
  return ring_[taken_ % Slots];
}

void ReadAhead::Done() {
  if (!reader_.joinable()) {
    ++taken_;
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> g(lock_);
    ++taken_;
    --filled_;
    wake = readerWaits_ && filled_ <= Slots / 2;
  }
  if (wake) freeSome_.notify_one();
}
