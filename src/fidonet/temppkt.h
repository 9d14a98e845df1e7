// A feed's temporary packet for the run: made with its whole header under
// a hidden name and then given its own name, kept open for the run, one
// whole packed message appended at a time through that one descriptor, the
// last message taken back out when it is held back, terminated and placed
// in the outbound directory.  It never holds part of a message, and it is
// never reopened by name: what is placed is the file this run wrote.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fidonet/records.h"
#include "kit/files.h"
#include "platform/file.h"

// What a packet header needs of a feed: this system's AKA towards it, the
// feed's own address and the packet password.
struct PacketEnds {
  uint16_t Zone, Net, Node, Point;
  uint16_t FTPZone, FTPNet, FTPNode, FTPPoint;
  std::string PktPassword;
};

// The packet header for the feed at the given clock reading.
PktHeader FillPacketHeader(const PacketEnds& feed, int year, int month, int day, int hour,
                           int minute, int second);

// How placing a finished packet ended.
enum class PlaceStatus {
  Placed = 0,       // the packet stands under its outbound name
  PlacedTwice = 10, // ... and its temporary name could not be removed: a
                    // second name of the placed packet, to delete, never to move
  CannotRead = 2,  // the temporary packet is gone
  CannotCreate = 3,
  DiskFull = 4,
  Taken = 9,       // the outbound name was taken meanwhile: try another
};

// One feed's temporary packet, open from its creation to its placing.
class TempPacket {
 public:
  // Creates the file, which must be new, holding just the 58-byte header
  // for the feed at the clock now: written and flushed under a hidden name
  // beside it, then given the name without replacing anything, so the name
  // never holds less than the header.  False (errno set) when it cannot be
  // created; a header that cannot be written whole leaves no file.
  // plainRenameOk is asked before a checked plain rename, here and when
  // the packet is placed (see kit/files).
  bool Create(const std::string& name, const PacketEnds& feed,
              const PlainRenameCheck& plainRenameOk = {});

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Name() const { return name_; }
  int Messages() const { return msgs_; }
  int64_t Length() const { return len_; }

  // Starts a message at the packet's end.
  void BeginMessage();
  // Appends bytes of the message begun.  A failed write cuts the packet
  // back to where the message began before the fatal error goes on.
  void Write(std::string_view bytes);
  // The message begun is whole.
  void EndMessage();
  // Cuts the packet back to where the message begun started (its reading
  // failed half-way); a failure here is left unreported, the first stands.
  void DropBegun();
  // Takes the last whole message out again (a message held back).
  void TakeBackLast();

  // Appends the two-zero terminator and flushes the packet to disk; a
  // failed write cuts the terminator back.
  void Finish();
  // Moves the finished packet to target without ever replacing a file
  // there, and closes it: across file systems as an atomic copy, then the
  // temporary packet goes.  When its name no longer holds this file (a
  // link or another file put in its place), the file is copied from its
  // descriptor and the name is left alone.
  PlaceStatus Place(const std::string& target);
  // Closes and deletes a packet that holds no message.
  void Discard();

 private:
  // Cuts the file back to len_ after a failed write.
  void CutBack();
  // Writes bytes at the packet's end; a failed write cuts them back.
  void Append(std::string_view bytes);
  // Places the file by copying it from its descriptor, then removes its
  // name when that still is this file.
  PlaceStatus CopyOut(const std::string& target, bool named);

  FileHandle file_;
  std::string name_;
  PlainRenameCheck plainRenameOk_;
  int64_t len_ = 0;        // bytes in the packet
  int64_t msgStart_ = 0;   // where the message begun starts
  int64_t lastAt_ = -1;    // where the last whole message starts
  int64_t writtenBack_ = 0;  // bytes whose writing out to disk has been started
  int msgs_ = 0;           // whole messages in the packet
};
