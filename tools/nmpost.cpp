// nmpost: writes one netmail into a *.MSG netmail folder, for scripts and
// sysops without an editor.  The message appears whole under the next free
// number or not at all: it is written under a hidden name in the folder,
// flushed, then placed under "N.MSG" without replacing anything, so a
// gateway run that scans at that moment never reads half of it.  See
// postargs.h for the options and exit codes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "fidonet/letter.h"
#include "fidonet/names.h"
#include "kit/place.h"
#include "misc/program.h"
#include "netmail/folder.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/lock.h"
#include "postargs.h"

namespace {

// Seconds to wait for the folder's lock where placing needs it.
constexpr int LockWaitSeconds = 10;
// Numbers tried before giving up when other writers keep taking them.
constexpr int MaxTries = 100;

int Refuse(int code, const std::string& why) {
  std::fprintf(stderr, "nmpost: %s\n", why.c_str());
  if (code == PostUsage) std::fprintf(stderr, "Try 'nmpost --help' for more information.\n");
  return code;
}

std::string Why(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// The highest message number in the folder (names in any letter case), or
// -1 when the folder cannot be read.
int64_t HighestNumber(const std::string& folder) {
  int64_t high = 0;
  bool leadingZero;
  bool read = TheDisk().Walk(folder, [&](const DirItem& item) {
    int64_t n = MessageNumber(item.Name, leadingZero);
    if (n > high) high = n;
  });
  return read ? high : -1;
}

// Every attached file must be a readable plain file now.
bool FilesReadable(const std::vector<std::string>& files, std::string& error) {
  for (const std::string& f : files) {
    int fd = TheDisk().Open(f, O_RDONLY | O_NONBLOCK, 0);
    int regular = fd >= 0 ? TheDisk().IsRegular(fd) : -1;
    int err = errno;
    if (fd >= 0) TheDisk().Close(fd);
    if (regular != 1) {
      error = regular == 0 ? "the attached file " + f + " is not a plain file"
                           : Why("the attached file " + f + " cannot be read", err);
      return false;
    }
  }
  return true;
}

// The whole of standard input.
bool ReadText(std::string& text, std::string& error) {
  char buf[65536];
  for (;;) {
    ssize_t n = TheDisk().Read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      error = Why("the text cannot be read from standard input", errno);
      return false;
    }
    text.append(buf, static_cast<size_t>(n));
  }
}

// Writes the bytes under a new hidden name in the folder and flushes them.
bool WriteTemp(const std::string& temp, const std::string& bytes, std::string& error) {
  Disk& disk = TheDisk();
  int fd = disk.Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) {
    error = Why("cannot create " + temp, errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = disk.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int err = done < bytes.size() ? (errno ? errno : ENOSPC) : 0;
  if (!err && disk.Sync(fd) != 0) err = errno;
  if (disk.Close(fd) != 0 && !err) err = errno;
  if (!err) return true;
  disk.Unlink(temp);
  error = Why("cannot write " + temp, err);
  return false;
}

// Places the written message under the next free number; the folder lock
// is taken only where the file system leaves a checked plain rename.
int Place(const std::string& folder, const std::string& temp, std::string& placed) {
  DirLock lock;
  auto takeLock = [&] {
    if (lock.Holds()) return true;
    LockState s = lock.Take({folder}, LockWaitSeconds);
    if (s == LockState::Busy) errno = EWOULDBLOCK;
    return s == LockState::Held;
  };
  int64_t last = 0;
  for (int tries = 0; tries < MaxTries; ++tries) {
    int64_t high = HighestNumber(folder);
    if (high < 0) return Refuse(PostNotWritten, Why("cannot read the folder " + folder, errno));
    int64_t number = (high > last ? high : last) + 1;
    if (number > 2147483647) return Refuse(PostNotWritten, "no message number is left in " + folder);
    placed = folder + "/" + std::to_string(number) + ".MSG";
    PlaceResult r = PlaceFile(temp, placed, takeLock);
    if (r.Outcome == Placed::Done || r.Outcome == Placed::Leftover) {
      TheDisk().SyncDir(folder);  // best effort: the message stands already
      if (r.Outcome == Placed::Leftover)
        std::fprintf(stderr, "nmpost: written, but the second name %s could not be removed (%s): "
                     "delete it, do not move it\n", temp.c_str(), std::strerror(r.Error));
      return PostWritten;
    }
    if (r.Outcome == Placed::Failed) {
      std::string why = r.Error == EWOULDBLOCK
                            ? "the folder " + folder + " stays locked by another run"
                            : Why("cannot place the message as " + placed, r.Error);
      return Refuse(PostNotWritten, why);
    }
    last = number;  // taken by another writer meanwhile: the next one
  }
  return Refuse(PostNotWritten, "no free message number after " + std::to_string(MaxTries) +
                                    " tries in " + folder);
}

// The serial of the message id: the time and this process, so that two
// writers in one second differ.
uint32_t Serial() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint32_t>(t.tv_sec) * 16u ^ static_cast<uint32_t>(::getpid()) * 2654435761u ^
         static_cast<uint32_t>(t.tv_nsec >> 10);
}

std::string CurrentDir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

}  // namespace

int main(int argc, char** argv) {
  PostRequest req;
  std::string error;
  int code = ReadPostArgs(argc, argv, CurrentDir(), req, error);
  if (code != PostWritten) return Refuse(code, error);
  if (req.Help || req.Version) {
    if (req.Help) ConsoleWrite(PostUsageText);
    else ConsoleLine("nmpost (" + PrgName + ") " + Version);
    ConsoleFlush();
    return PostWritten;
  }
  std::string folder = req.Folder.size() > 1 && req.Folder.back() == '/'
                           ? req.Folder.substr(0, req.Folder.size() - 1) : req.Folder;
  int dir = TheDisk().Open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (dir < 0) return Refuse(PostNoFolder, Why("the netmail folder " + folder, errno));
  TheDisk().Close(dir);
  if (!FilesReadable(req.Files, error)) return Refuse(PostBadValue, error);
  std::string text;
  if (!ReadText(text, error)) return Refuse(PostBadValue, error);
  Letter& m = req.Mail;
  m.Text = FidoLines(Utf8ToCp437(text));
  m.Date = MsgDateStamp(ClockNow());
  m.Serial = Serial();
  const std::string temp = folder + "/.nmpost." + std::to_string(::getpid()) + ".tmp";
  if (!WriteTemp(temp, StoredLetter(m), error)) return Refuse(PostNotWritten, error);
  std::string placed;
  code = Place(folder, temp, placed);
  if (code != PostWritten) {
    TheDisk().Unlink(temp);
    return code;
  }
  std::printf("%s\n", placed.c_str());
  return std::fflush(stdout) == 0 ? PostWritten : PostNotWritten;
}
