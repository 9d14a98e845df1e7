// pktdump: lists a type 2 packet's header and messages in readable form.
// Usage: pktdump [--help] [--version] [--] FILE.PKT...   Exit code 0 when
// every packet reads whole, 1 when one is damaged or cannot be read, 2 for
// a usage error, 3 when the listing cannot be written.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <getopt.h>
#include <iterator>
#include <string>

#include "fidonet/bytes.h"
#include "fidonet/packet.h"
#include "fidonet/records.h"
#include "misc/program.h"
#include "platform/console.h"
#include "platform/fault.h"

namespace {

// printf to the console, which shows code page 437 texts converted on a
// UTF-8 terminal.
void Out(const char* format, ...) {
  // A line longer than 4095 bytes is cut here, so message texts of any length go straight to
  // ConsoleWrite instead.
  char buf[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n <= 0) return;
  // vsnprintf returns the length the whole line would need, which can exceed the buffer; the last
  // byte of the buffer holds the NUL.
  size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  ConsoleWrite(std::string_view(buf, len));
}

// A text with control bytes shown as ^X, so kludges and line ends show.
std::string Visible(const std::string& s) {
  std::string out;
  // The bytes are taken as unsigned, or those from 128 up could turn negative and pass for control
  // bytes.
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\n    ";
    } else if (c < 32) {
      out += '^';
      // Adding 64 gives the letter of the control key: byte 1 shows as ^A, a line feed (10) as ^J.
      out += static_cast<char>(c + 64);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Bit 0 belongs to the first name, so 0x0101 gives "PVT LOCAL".
std::string Attributes(uint16_t a) {
  static const char* const names[16] = {"PVT", "CRASH", "RCVD", "SENT", "FILE", "TRANSIT",
                                        "ORPHAN", "KILL", "LOCAL", "HOLD", "UNUSED", "FREQ",
                                        "RRQ", "RCPT", "ARQ", "URQ"};
  std::string out;
  for (int i = 0; i < 16; ++i)
    if (a & (1u << i)) out += std::string(out.empty() ? "" : " ") + names[i];
  return out.empty() ? "none" : out;
}

// True only when the terminating zero word is reached; what was listed before any damage stays in
// the output.
bool Dump(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Out("%s: cannot be read\n", path);
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  Out("Packet %s (%zu bytes)\n", path, data.size());
  // DecodePktHeader gets a pointer without a length, so the size has to be checked before it.
  if (data.size() < PktHeader::Size) {
    Out("  damaged: shorter than a packet header\n");
    return false;
  }
  PktHeader h = DecodePktHeader(p);
  Out("  From %u:%u/%u.%u to %u:%u/%u.%u\n", h.OrigZone, h.OrigNet, h.OrigNode,
              h.OrigPoint, h.DestZone, h.DestNet, h.DestNode, h.DestPoint);
  // The header counts months from 0, so a stored 11 is shown as 12.
  Out("  Created %04u-%02u-%02u %02u:%02u:%02u, type %u, baud %u, product %02X%02X rev %u.%u\n",
              h.Year, h.Month + 1, h.Day, h.Hour, h.Minute, h.Second, h.Version, h.Baud,
              h.PCodeHi, h.PCodeLo, h.PRevMajor, h.PRevMinor);
  Out("  Password \"%s\"\n", FieldText(h.Password, 8).c_str());
  size_t at = PktHeader::Size;
  int count = 0;
  for (;;) {
    // The offset never passes the end of the data, so the unsigned subtraction cannot wrap. A zero
    // word where a message would begin ends the packet.
    if (data.size() - at >= 2 && GetWord(p + at) == 0) {
      Out("  End of packet after %d message(s)%s\n", count,
                  data.size() - at > 2 ? ", with bytes after the terminator" : "");
      return true;
    }
    PktMessage m;
    size_t used = 0;
    if (!DecodePacketMessage(p + at, data.size() - at, m, used)) {
      Out(at == data.size() ? "  No terminator after %d message(s)\n"
                                    : "  damaged: message %d is not whole\n",
                  count + 1);
      return false;
    }
    // The decoder leaves the text out of m and reports in used how many bytes come before it.
    size_t textStart = at + used;
    size_t nul = data.find('\0', textStart);
    if (nul == std::string::npos) {
      Out("  damaged: the text of message %d has no end\n", count + 1);
      return false;
    }
    // Counted only once its text is known to end, which is why the damage lines above name count +
    // 1.
    ++count;
    Out("\n  Message %d: %u/%u -> %u/%u  [%s]  cost %u\n", count, m.OrigNet, m.OrigNode,
                m.DestNet, m.DestNode, Attributes(m.Attr).c_str(), m.Cost);
    Out("    Date:    %s\n", FieldText(m.Date, 20).c_str());
    Out("    From:    %s\n", FieldText(m.From, 36).c_str());
    Out("    To:      %s\n", FieldText(m.Too, 36).c_str());
    Out("    Subject: %s\n", FieldText(m.Subject, 72).c_str());
    Out("    Text (%zu bytes):\n    ", nul - textStart);
    ConsoleWrite(Visible(data.substr(textStart, nul - textStart)));
    ConsoleLine();
    at = nul + 1;
  }
}

const char* const UsageText =
    "Usage: pktdump [OPTION]... FILE.PKT...\n"
    "Lists the header and the messages of type 2 packets in readable form.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit codes: 0 every packet read whole, 1 a packet damaged or unreadable,\n"
    "2 usage, 3 the listing could not be written.\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "pktdump: %s\n%s", why.c_str(), UsageText);
  return 2;
}

// The option that getopt_long stopped at, as it was typed.
std::string OptionName(char** argv) {
  std::string arg = argv[optind - 1];
  // A value typed with the option is left out: --name=value is reported as --name.
  if (arg.rfind("--", 0) == 0) return arg.substr(0, arg.find('='));
  return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

int main(int argc, char** argv) {
  static const option longOpts[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  // Silences getopt's own message, so that Usage alone reports the error.
  opterr = 0;
  bool help = false, version = false;
  // The leading "+" stops at the first file name, so whatever follows it is a file, even with a
  // dash. Help and version are only noted here, so an unknown option after -h is still a usage
  // error.
  for (int c; (c = getopt_long(argc, argv, "+hV", longOpts, nullptr)) != -1;) {
    if (c == 'h') help = true;
    else if (c == 'V') version = true;
    else return Usage("unknown option " + OptionName(argv));
  }
  if (!help && !version && optind >= argc) return Usage("no packet named");
  bool ok = true;
  try {
    if (help) ConsoleWrite(UsageText);
    if (version) ConsoleLine("pktdump (" + PrgName + ") " + Version);
    if (help || version) {
      ConsoleFlush();
      return 0;
    }
    // Dump stands left of the &&, so the packets after a damaged one are still listed.
    for (int i = optind; i < argc; ++i) ok = Dump(argv[i]) && ok;
    // Flushed inside the try block, so that a failure on the last buffered output also ends in
    // exit code 3.
    ConsoleFlush();
  } catch (const FatalError& e) {
    return 3;  // the listing could not be written
  }
  return ok ? 0 : 1;
}
