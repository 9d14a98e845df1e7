// A feed's temporary packet.
#include "fidonet/temppkt.h"

#include <cerrno>
#include <fcntl.h>

#include "fidonet/packet.h"
#include "kit/files.h"
#include "misc/program.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/fault.h"

PktHeader FillPacketHeader(const PacketEnds& feed, int year, int month, int day, int hour,
                           int minute, int second) {
  PktHeader h{};
  h.OrigNode = feed.Node;
  h.DestNode = feed.FTPNode;
  h.Year = static_cast<uint16_t>(year);
  h.Month = static_cast<uint16_t>(month - 1);
  h.Day = static_cast<uint16_t>(day);
  h.Hour = static_cast<uint16_t>(hour);
  h.Minute = static_cast<uint16_t>(minute);
  h.Second = static_cast<uint16_t>(second);
  h.Baud = 9600;
  h.Version = 2;
  h.OrigNet = feed.Net;
  h.DestNet = feed.FTPNet;
  h.PCodeLo = 0xE7;
  h.PRevMajor = MajorVer;
  for (size_t i = 0; i < 8; ++i)
    h.Password[i] = i < feed.PktPassword.size() ? feed.PktPassword[i] : '\0';
  h.PCodeHi = 3;
  h.PRevMinor = MinorVer;
  h.OrigZone = feed.Zone;
  h.DestZone = feed.FTPZone;
  h.OrigPoint = feed.Point;
  h.DestPoint = feed.FTPPoint;
  return h;
}

bool TempPacket::Create(const std::string& name, const PacketEnds& feed) {
  const ClockTime now = ClockNow();
  // O_EXCL: a file that appeared since the leftover check is never
  // overwritten.  The descriptor is kept for the run.
  FileHandle f = TryOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_APPEND);
  if (!f.IsOpen()) return false;
  const std::string header = PacketHeader(
      FillPacketHeader(feed, now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
  try {
    f.Write(header);
  } catch (const FatalError&) {
    TheDisk().Close(f.Release());
    TheDisk().Unlink(name);
    throw;
  }
  file_ = std::move(f);
  name_ = name;
  len_ = static_cast<int64_t>(header.size());
  msgStart_ = len_;
  lastAt_ = -1;
  msgs_ = 0;
  return true;
}

void TempPacket::CutBack() { TheDisk().Truncate(file_.Fd(), len_); }

void TempPacket::BeginMessage() { msgStart_ = len_; }

void TempPacket::Write(std::string_view bytes) {
  try {
    file_.Write(bytes);
  } catch (const FatalError&) {
    len_ = msgStart_;
    CutBack();
    throw;
  }
  len_ += static_cast<int64_t>(bytes.size());
}

void TempPacket::EndMessage() {
  lastAt_ = msgStart_;
  ++msgs_;
}

void TempPacket::TakeBackLast() {
  if (TheDisk().Truncate(file_.Fd(), lastAt_) != 0) FatalErrno(errno, IoKind::Write);
  len_ = lastAt_;
  msgStart_ = len_;
  lastAt_ = -1;
  --msgs_;
}

void TempPacket::Finish() {
  // The terminator goes to the packet under its name: a packet that has
  // gone from the current directory is a fatal error here.
  file_.Close();
  file_ = OpenOrFail(name_, O_WRONLY | O_APPEND);
  try {
    file_.Write(std::string_view("\0\0", 2));
  } catch (const FatalError&) {
    CutBack();
    throw;
  }
  len_ += 2;
  file_.Sync();
  file_.Close();
}

PlaceStatus TempPacket::Place(const std::string& target) {
  Disk& disk = TheDisk();
  // Same file system: one rename that refuses an existing name, so a crash
  // at any moment leaves the packet in exactly one place.
  if (disk.RenameNoReplace(name_, target) == 0) {
    disk.SyncDir(DirectoryOf(target));
    return PlaceStatus::Placed;
  }
  if (errno == EEXIST) return PlaceStatus::Taken;
  if (errno != EXDEV)
    return errno == ENOENT && !disk.Exists(name_) ? PlaceStatus::CannotRead
                                                  : PlaceStatus::CannotCreate;
  // Across file systems: an atomic copy, then the temporary packet goes.
  CopyStatus status = CopyFile(name_, target, true);
  if (status == CopyStatus::CannotCreate && disk.Exists(target)) return PlaceStatus::Taken;
  if (status == CopyStatus::Copied) EraseOrFail(name_);
  return static_cast<PlaceStatus>(status);
}

void TempPacket::Discard() {
  file_.Close();
  EraseOrFail(name_);
}
