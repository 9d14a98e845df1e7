// Reading the folder's messages ahead of the scan.
#include "netmail/readahead.h"

#include <cerrno>
#include <new>
#include <pthread.h>

ReadAhead::ReadAhead(const std::string& netPath, const std::vector<MsgEntry>& messages,
                     uint16_t mainZone)
    : netPath_(netPath), messages_(messages), mainZone_(mainZone), ring_(Slots) {
  if (!messages_.empty()) reader_ = std::thread(&ReadAhead::Run, this);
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
  std::string path;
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
    MessageStart& slot = ring_[i % Slots];
    try {
      path = netPath_;
      path += '/';
      path += messages_[i].Name();
      ReadMessageStart(path, mainZone_, false, slot);
    } catch (const std::bad_alloc&) {
      slot.File = FileHandle();
      slot.Err = ENOMEM;
      slot.Result = MessageStart::Outcome::OpenFailed;
    }
    const bool failed = slot.Result != MessageStart::Outcome::Read &&
                        slot.Result != MessageStart::Outcome::Skipped;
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

MessageStart& ReadAhead::Next() {
  std::unique_lock<std::mutex> g(lock_);
  if (filled_ == 0) {
    scanWaits_ = true;
    readOne_.wait(g, [&] { return filled_ > 0; });
    scanWaits_ = false;
  }
  return ring_[taken_ % Slots];
}

void ReadAhead::Done() {
  bool wake;
  {
    std::lock_guard<std::mutex> g(lock_);
    ++taken_;
    --filled_;
    wake = readerWaits_ && filled_ <= Slots / 2;
  }
  if (wake) freeSome_.notify_one();
}
