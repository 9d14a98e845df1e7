// The stored message being handled: its open file, its header with the
// addresses completed from its kludges, and its text, read in chunks
// through one buffer that serves every message of the scan.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fidonet/records.h"
#include "netmail/kludges.h"
#include "platform/file.h"

// Size of a text chunk.
constexpr size_t TextBufSize = 16000;

// Size of the kludge window at the start of the text.
constexpr size_t KludgeWindow = 255;

// A stored message opened and the start of it read, with nothing raised
// yet: opening and reading gather their outcome here, so that it can be
// done ahead of the scan in another thread and acted on in the scan's own.
struct MessageStart {
  enum class Outcome {
    Read,        // open and read: the header and kludges below hold
    Skipped,     // gone since the listing, a link, or no regular file
    OpenFailed,  // Err tells why
    InfoFailed,
    ReadFailed,
  };
  std::string Path;  // the message's name, given before it is read
  Outcome Result = Outcome::Skipped;
  int Err = 0;
  FileHandle File;
  bool ReadOnly = false;
  // The header, then the first chunk of the text; NetMsg::Size +
  // TextBufSize bytes, handed from message to message, never reallocated.
  std::vector<unsigned char> Buf;
  size_t Got = 0;  // bytes read into Buf
  NetMsg Hdr{};    // with the addresses completed from the kludges
  Kludges K;
};

// Opens the stored message out.Path and reads its start into `out` (its
// Buf is sized to NetMsg::Size + TextBufSize bytes when it is not); raises
// nothing.  The name is
// opened without following a link and checked on the open descriptor.  A
// message that cannot be opened for writing (read-only file or file system)
// is read all the same, and ReadOnly says so.  readOnly opens it for reading
// alone (the dry run), and ReadOnly then tells whether it could have been
// opened for writing.  Zones default to mainZone.
void ReadMessageStart(MessageStart& out, uint16_t mainZone, bool readOnly);

// One stored message at a time.
class StoredMessage {
 public:
  StoredMessage() : buf_(NetMsg::Size + TextBufSize) {}

  // Opens the message and reads its header and first chunk, as
  // ReadMessageStart does, and takes it.
  bool Open(const std::string& path, uint16_t mainZone, bool readOnly = false);
  // Takes a message whose start was read: false when it is not to be read
  // (gone since the folder was listed, a link, or no regular file when
  // opened); any failure is fatal.  `start` gets this message's former
  // buffer and name in exchange, ready for the next message.
  bool Take(MessageStart& start);
  // True when the open message cannot be marked sent.
  bool ReadOnly() const { return readOnly_; }

  const std::string& Path() const { return path_; }
  const NetMsg& Header() const { return hdr_; }
  const Kludges& K() const { return k_; }

  // The first chunk of the text.
  std::string_view FirstText() const;
  // True while the text goes on after the chunk read last.
  bool MoreText() const { return more_; }
  // Reads the next chunk of the text.
  std::string_view NextText();

  // Rewrites the header with the sent bit through the open file; the mark
  // stands once this returns, and the caller closes the file.
  void MarkSent();
  void Close() { file_.Close(); }

 private:
  FileHandle file_;
  std::string path_;
  std::vector<unsigned char> buf_;  // the header, then a chunk of the text
  size_t textInBuf_ = 0;            // text bytes of the first chunk
  bool more_ = false;
  bool readOnly_ = false;
  NetMsg hdr_{};
  Kludges k_;
};

// A message number for the lines that right-align it in four columns; a
// longer number is written whole.
std::string MsgNumField(const std::string& num);
