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

bool StoredMessage::Open(const std::string& path, uint16_t mainZone, bool readOnly) {
  path_ = path;
  if (readOnly) {
    // Read alone; whether a run could mark it is asked without opening it
    // for writing.
    file_ = TryOpen(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    readOnly_ = file_.IsOpen() && TheDisk().Access(path, W_OK) != 0;
  } else {
    file_ = OpenStored(path, readOnly_);
  }
  if (!file_.IsOpen()) {
    // Removed since the folder was listed, or a link.
    if (errno == ENOENT || errno == ELOOP) return false;
    FatalErrno(errno, IoKind::Read);
  }
  FileInfo info;
  if (TheDisk().Info(file_.Fd(), info) != 0) FatalErrno(errno, IoKind::Read);
  if (!info.Regular()) {  // swapped for a device or pipe since the listing
    file_.Close();
    return false;
  }
  // One read, going on until it has the header and a whole chunk or the
  // file ends, serves a message of up to TextBufSize bytes of text.  A
  // file smaller than the buffer is asked for its size, so no read is
  // spent on finding its end.
  size_t want = buf_.size();
  if (info.Size >= 0 && static_cast<unsigned long long>(info.Size) < want)
    want = static_cast<size_t>(info.Size);
  const size_t n = file_.Read(buf_.data(), want);
  if (n < NetMsg::Size) std::memset(buf_.data() + n, 0, NetMsg::Size - n);
  hdr_ = DecodeNetMsg(buf_.data());
  textInBuf_ = n > NetMsg::Size ? n - NetMsg::Size : 0;
  more_ = n == buf_.size();

  // The kludges are read from the text itself: the window ends at the
  // text's first NUL, so bytes stored after it can neither address nor
  // flag the message.
  char window[KludgeWindow];
  size_t w = textInBuf_ < sizeof window ? textInBuf_ : sizeof window;
  const void* nul = std::memchr(buf_.data() + NetMsg::Size, '\0', w);
  if (nul) w = static_cast<size_t>(static_cast<const unsigned char*>(nul) - (buf_.data() + NetMsg::Size));
  std::memcpy(window, buf_.data() + NetMsg::Size, w);
  std::memset(window + w, 0, sizeof window - w);
  k_ = ParseKludges(std::string_view(window, sizeof window), mainZone);
  CompleteAddresses(hdr_, k_);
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
