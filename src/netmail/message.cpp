// Reading a stored message.
#include "netmail/message.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "kit/strings.h"
#include "platform/disk.h"
#include "platform/fault.h"

namespace {

// Opens a stored message for marking it sent, or for reading only when
// writing is refused; never through a link.
FileHandle OpenStored(const std::string& path, bool& readOnly) {
  const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY;
  readOnly = false;
  FileHandle f = TryOpen(path, O_RDWR | flags);
  if (!f.IsOpen() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    readOnly = true;
    f = TryOpen(path, O_RDONLY | flags);
  }
  return f;
}

}  // namespace

void ReadMessageStart(MessageStart& out, uint16_t mainZone, bool readOnly) {
  using Outcome = MessageStart::Outcome;
  const std::string& path = out.Path;
  if (out.Buf.size() != NetMsg::Size + TextBufSize) out.Buf.assign(NetMsg::Size + TextBufSize, 0);
  out.Got = 0;
  out.Err = 0;
  if (readOnly) {
    // Read alone; whether a run could mark it is asked without opening it
    // for writing.
    out.File = TryOpen(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    out.ReadOnly = out.File.IsOpen() && TheDisk().Access(path, W_OK) != 0;
  } else {
    out.File = OpenStored(path, out.ReadOnly);
  }
  if (!out.File.IsOpen()) {
    // Removed since the folder was listed, or a link.
    out.Err = errno;
    out.Result = out.Err == ENOENT || out.Err == ELOOP ? Outcome::Skipped : Outcome::OpenFailed;
    return;
  }
  FileInfo info;
  if (TheDisk().Info(out.File.Fd(), info) != 0) {
    out.Err = errno;
    out.Result = Outcome::InfoFailed;
    return;
  }
  if (!info.Regular()) {  // swapped for a device or pipe since the listing
    out.Result = Outcome::Skipped;  // and closed when taken
    return;
  }
  // One read, going on until it has the header and a whole chunk or the
  // file ends, serves a message of up to TextBufSize bytes of text.  A
  // file smaller than the buffer is asked for its size, so no read is
  // spent on finding its end.
  unsigned char* buf = out.Buf.data();
  size_t want = out.Buf.size();
  if (info.Size >= 0 && static_cast<unsigned long long>(info.Size) < want)
    want = static_cast<size_t>(info.Size);
  const long long got = out.File.TryRead(buf, want);
  if (got < 0) {
    out.Err = errno;
    out.Result = Outcome::ReadFailed;
    return;
  }
  out.Got = static_cast<size_t>(got);
  if (out.Got < NetMsg::Size) std::memset(buf + out.Got, 0, NetMsg::Size - out.Got);
  out.Hdr = DecodeNetMsg(buf);
  const size_t textInBuf = out.Got > NetMsg::Size ? out.Got - NetMsg::Size : 0;

  // The kludges are read from the text itself: the window ends at the
  // text's first NUL, so bytes stored after it can neither address nor
  // flag the message.
  char window[KludgeWindow];
  size_t w = textInBuf < sizeof window ? textInBuf : sizeof window;
  const void* nul = std::memchr(buf + NetMsg::Size, '\0', w);
  if (nul) w = static_cast<size_t>(static_cast<const unsigned char*>(nul) - (buf + NetMsg::Size));
  std::memcpy(window, buf + NetMsg::Size, w);
  std::memset(window + w, 0, sizeof window - w);
  out.K = ParseKludges(std::string_view(window, sizeof window), mainZone);
  CompleteAddresses(out.Hdr, out.K);
  out.Result = Outcome::Read;
}

bool StoredMessage::Open(const std::string& path, uint16_t mainZone, bool readOnly) {
  MessageStart start;
  start.Buf.swap(buf_);
  start.Path = path;
  ReadMessageStart(start, mainZone, readOnly);
  return Take(start);
}

bool StoredMessage::Take(MessageStart& start) {
  using Outcome = MessageStart::Outcome;
  path_.swap(start.Path);
  buf_.swap(start.Buf);
  file_ = std::move(start.File);
  readOnly_ = start.ReadOnly;
  switch (start.Result) {
    case Outcome::Read:
      break;
    case Outcome::Skipped:
      if (file_.IsOpen()) file_.Close();
      return false;
    // Each failure raised from a line of its own, so that the error report
    // tells which call failed.
    case Outcome::OpenFailed:
      FatalErrno(start.Err, IoKind::Read);
    case Outcome::InfoFailed:
      FatalErrno(start.Err, IoKind::Read);
    case Outcome::ReadFailed:
      FatalErrno(start.Err, IoKind::Read);
  }
  hdr_ = start.Hdr;
  k_ = start.K;
  textInBuf_ = start.Got > NetMsg::Size ? start.Got - NetMsg::Size : 0;
  more_ = start.Got == buf_.size();
  return true;
}

std::string_view StoredMessage::FirstText() const {
  return std::string_view(reinterpret_cast<const char*>(buf_.data()) + NetMsg::Size, textInBuf_);
}

std::string_view StoredMessage::NextText() {
  unsigned char* chunk = buf_.data() + NetMsg::Size;
  const size_t n = file_.Read(chunk, TextBufSize);
  more_ = n == TextBufSize;
  return std::string_view(reinterpret_cast<const char*>(chunk), n);
}

void StoredMessage::MarkSent() {
  hdr_.Attrib |= _Sent;
  file_.WriteAt(EncodeNetMsg(hdr_), 0);
}

std::string MsgNumField(const std::string& num) {
  return num.size() >= 4 ? num : PadRight(num, 4, ' ');
}
