// Reading a stored message.
#include "netmail/message.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "kit/strings.h"
#include "platform/disk.h"
#include "platform/fault.h"

bool StoredMessage::Open(const std::string& path, uint16_t mainZone, bool readOnly) {
  path_ = path;
  file_ = TryOpen(path, (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK);
  if (!file_.IsOpen()) {
    if (errno == ENOENT) return false;  // removed since the folder was listed
    FatalErrno(errno, IoKind::Read);
  }
  // One read serves a message of up to TextBufSize bytes of text.
  ssize_t got = TheDisk().Read(file_.Fd(), buf_.data(), buf_.size());
  if (got < 0) FatalErrno(errno, IoKind::Read);
  const size_t n = static_cast<size_t>(got);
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
