// Console output with code page 437 to UTF-8 conversion on terminals.
#include "platform/console.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <string>
#include <unistd.h>

#include "platform/fault.h"

namespace {

// How console bytes reach standard output, decided once.
struct ConsoleMode {
  bool Decided = false;
  iconv_t Converter = reinterpret_cast<iconv_t>(-1);
  bool Terminal = false;
};

ConsoleMode& Mode() {
  static ConsoleMode mode;
  if (!mode.Decided) {
    mode.Decided = true;
    mode.Terminal = isatty(STDOUT_FILENO) == 1;
    if (mode.Terminal) {
      std::setlocale(LC_CTYPE, "");
      const char* set = nl_langinfo(CODESET);
      if (set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0))
        mode.Converter = iconv_open("UTF-8", "CP437");
    }
  }
  return mode;
}

std::string& Pending() {
  static std::string buf;
  return buf;
}

void WriteAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      FatalErrno(errno, IoKind::Write);
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

// Appends bytes to the pending output, converted when needed.
void Append(std::string_view bytes) {
  ConsoleMode& mode = Mode();
  std::string& out = Pending();
  if (mode.Converter == reinterpret_cast<iconv_t>(-1)) {
    out.append(bytes);
    return;
  }
  for (unsigned char c : bytes) {
    if (c == 0x10) {
      // The arrow between two addresses: a control code to iconv, but a
      // right-pointing triangle on the screens the texts were made for.
      out += "\xE2\x96\xBA";
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char in[1] = {static_cast<char>(c)};
    char conv[8];
    char* ip = in;
    size_t il = 1;
    char* op = conv;
    size_t ol = sizeof conv;
    if (iconv(mode.Converter, &ip, &il, &op, &ol) == static_cast<size_t>(-1))
      out.push_back('?');
    else
      out.append(conv, sizeof conv - ol);
  }
}

}  // namespace

void ConsoleFlush() {
  std::string& out = Pending();
  if (out.empty()) return;
  // The pending bytes go whether or not the write succeeds; the buffer
  // keeps its room for the next lines.
  try {
    WriteAll(STDOUT_FILENO, out.data(), out.size());
  } catch (const FatalError&) {
    out.clear();
    throw;
  }
  out.clear();
}

// A terminal shows every line at once; a file or pipe gets it in blocks.
static void FlushWhenDue() {
  if (Mode().Terminal || Pending().size() >= 8192) ConsoleFlush();
}

void ConsoleWrite(std::string_view bytes) {
  Append(bytes);
  FlushWhenDue();
}

void ConsoleLine(std::string_view bytes) {
  Append(bytes);
  Append("\n");
  FlushWhenDue();
}

void Beep() {
  ConsoleFlush();
  if (isatty(STDERR_FILENO) == 1) {
    char bel = 7;
    if (::write(STDERR_FILENO, &bel, 1) < 0) FatalErrno(errno, IoKind::Write);
  }
}

void Delay(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
