// A feed's temporary packet.
#include "fidonet/temppkt.h"

#include <cerrno>
#include <fcntl.h>

#include "fidonet/packet.h"
#include "kit/files.h"
#include "kit/place.h"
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

namespace {

// 1 when the name still leads to the open file, 0 when it leads elsewhere
// or nowhere, -1 (errno set) when that cannot be told.
int NameHolds(int fd, const std::string& name) {
  Disk& disk = TheDisk();
  FileInfo mine, named;
  if (disk.Info(fd, mine) != 0) return -1;
  if (disk.PathInfo(name, true, named) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
  return mine.Same(named) ? 1 : 0;
}

}  // namespace

bool TempPacket::Create(const std::string& name, const PacketEnds& feed,
                        const PlainRenameCheck& plainRenameOk) {
  const ClockTime now = ClockNow();
  Disk& disk = TheDisk();
  // O_EXCL under a hidden name: nothing that exists is ever written to.
  // The descriptor is kept for the run.
  std::string hidden;
  FileHandle f(CreateTempBeside(name, hidden));
  if (!f.IsOpen()) return false;
  const std::string header = PacketHeader(
      FillPacketHeader(feed, now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
  // Not flushed to disk here: a killed run leaves the header whole, as the
  // system holds it, and the packet is flushed once, finished, before it
  // is placed.
  try {
    f.WriteAt(header, 0);
  } catch (const FatalError&) {
    disk.Close(f.Release());
    disk.Unlink(hidden);
    throw;
  }
  // The whole header stands before the name appears; a name taken since
  // the leftover check is never replaced.  A hidden second name that could
  // not be removed goes with a later run.
  const PlaceResult placed = PlaceFile(hidden, name, plainRenameOk);
  if (placed.Outcome == Placed::Taken || placed.Outcome == Placed::Failed) {
    disk.Close(f.Release());
    disk.Unlink(hidden);
    errno = placed.Error ? placed.Error : EEXIST;
    return false;
  }
  plainRenameOk_ = plainRenameOk;
  file_ = std::move(f);
  name_ = name;
  len_ = static_cast<int64_t>(header.size());
  msgStart_ = len_;
  lastAt_ = -1;
  writtenBack_ = 0;
  msgs_ = 0;
  return true;
}

void TempPacket::CutBack() { TheDisk().Truncate(file_.Fd(), len_); }

namespace {

// How much of a growing packet is written before its writing out to disk
// is started: the flush when the packet is finished then waits for the
// last stretch only, not for the whole packet.
constexpr int64_t WriteBackStep = 1 << 20;

}  // namespace

void TempPacket::Append(std::string_view bytes) {
  try {
    file_.WriteAt(bytes, len_);
  } catch (const FatalError&) {
    CutBack();
    throw;
  }
  len_ += static_cast<int64_t>(bytes.size());
  if (len_ - writtenBack_ >= WriteBackStep) {
    // Whole pages only: the last one is still being filled.
    const int64_t upTo = len_ & ~int64_t{4095};
    TheDisk().StartWriteBack(file_.Fd(), static_cast<off_t>(writtenBack_),
                             static_cast<off_t>(upTo - writtenBack_));
    writtenBack_ = upTo;
  }
}

void TempPacket::BeginMessage() { msgStart_ = len_; }

void TempPacket::Write(std::string_view bytes) {
  try {
    Append(bytes);
  } catch (const FatalError&) {
    len_ = msgStart_;
    CutBack();
    throw;
  }
}

void TempPacket::DropBegun() {
  len_ = msgStart_;
  CutBack();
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
  Append(std::string_view("\0\0", 2));
  file_.Sync();
}

PlaceStatus TempPacket::CopyOut(const std::string& target, bool named) {
  Disk& disk = TheDisk();
  CopyStatus status = CopyOpenFile(file_.Fd(), target, plainRenameOk_);
  if (status == CopyStatus::CannotCreate && disk.Exists(target)) return PlaceStatus::Taken;
  if (status == CopyStatus::DiskFull) return PlaceStatus::DiskFull;
  if (status != CopyStatus::Copied) return PlaceStatus::CannotCreate;
  PlaceStatus result = PlaceStatus::Placed;
  // A name that cannot be examined or removed may still hold this packet.
  const int same = named ? NameHolds(file_.Fd(), name_) : 0;
  if (same < 0 || (same == 1 && disk.Unlink(name_) != 0)) result = PlaceStatus::PlacedTwice;
  disk.Close(file_.Release());  // flushed already; the packet stands placed
  return result;
}

PlaceStatus TempPacket::Place(const std::string& target) {
  Disk& disk = TheDisk();
  const int same = NameHolds(file_.Fd(), name_);
  if (same < 0) FatalErrno(errno, IoKind::Read);
  // The name holds another file now: this run's packet goes out from its
  // descriptor, and what stands under the name is not touched.
  if (same == 0) return CopyOut(target, false);
  // Same file system: one rename that refuses an existing name, so a crash
  // at any moment leaves the packet in exactly one place (where the file
  // system lacks that rename: a hard link, then a checked plain rename).
  const PlaceResult placed = PlaceFile(name_, target, plainRenameOk_);
  switch (placed.Outcome) {
    case Placed::Done:
    case Placed::Leftover:
      disk.SyncDir(DirectoryOf(target));
      disk.Close(file_.Release());
      return placed.Outcome == Placed::Done ? PlaceStatus::Placed : PlaceStatus::PlacedTwice;
    case Placed::Taken:
      return PlaceStatus::Taken;
    case Placed::Failed:
      break;
  }
  if (placed.Error == EXDEV) return CopyOut(target, true);  // across file systems
  return placed.Error == ENOENT && !disk.Exists(name_) ? PlaceStatus::CannotRead
                                                       : PlaceStatus::CannotCreate;
}

void TempPacket::Discard() {
  // Only the name that still holds this packet is deleted.
  const int same = NameHolds(file_.Fd(), name_);
  if (same < 0) FatalErrno(errno, IoKind::Read);
  file_.Close();
  if (same == 1) EraseOrFail(name_);
}
