// Fuzz target: the netmail writer's command line and text handling.  The
// input is the arguments, each ended by a NUL, then an empty argument, then
// the text.  A request that is accepted must give a stored message whose
// fields fit, whose kludges read back as written and whose text has no NUL
// and no LF; a refused one must say why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fidonet/letter.h"
#include "fidonet/records.h"
#include "netmail/kludges.h"
#include "platform/cp437.h"
#include "postargs.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The stored message of an accepted request, checked.
void CheckLetter(PostRequest& req, std::string_view text) {
  Letter& m = req.Mail;
  Check(m.From.size() <= MaxNameLength && m.To.size() <= MaxNameLength);
  Check(m.Subject.size() <= MaxSubjectLength);
  Check(m.Orig.Zone != 0 && m.Dest.Zone != 0);
  Check(m.Flags.size() <= 16);
  std::string cp = Utf8ToCp437(text);
  Check(cp.size() <= text.size());
  m.Text = FidoLines(cp);
  Check(m.Text.find('\0') == std::string::npos && m.Text.find('\n') == std::string::npos);
  Check(m.Text.empty() || m.Text.back() == '\r');
  m.Date = "23 Dec 26  22:08:13";
  std::string b = StoredLetter(m);
  Check(b.size() > NetMsg::Size && b.back() == '\0');
  Check(b.find('\0', NetMsg::Size) == b.size() - 1);
  NetMsg h = DecodeNetMsg(reinterpret_cast<const unsigned char*>(b.data()));
  Check(h.Orig_Zone == m.Orig.Zone && h.Dest_Point == m.Dest.Point);
  Check(std::string(h.WhoFrom) == m.From && std::string(h.Subj) == m.Subject);
  // The kludge lines alone: the gateway's reader also finds the words in
  // the text that follows them, which is not the writer's to answer for.
  std::string window = b.substr(NetMsg::Size, b.size() - 1 - NetMsg::Size - m.Text.size());
  Check(window.size() <= 255);
  window.resize(255, '\0');
  Kludges k = ParseKludges(window, 1);
  Check(k.OrigPoint == m.Orig.Point && k.DestPoint == m.Dest.Point);
  Check(k.OrigZone == m.Orig.Zone && k.DestZone == m.Dest.Zone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = {"nmpost"};
  size_t at = 0;
  while (at < in.size() && args.size() < 64) {
    size_t end = in.find('\0', at);
    if (end == std::string_view::npos || end == at) break;
    args.emplace_back(in.substr(at, end - at));
    at = end + 1;
  }
  std::string_view text = at < in.size() ? in.substr(at + 1) : std::string_view();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  PostRequest req;
  std::string error;
  int code = ReadPostArgs(static_cast<int>(args.size()), argv.data(), "/home/fido", req, error);
  if (code != PostWritten) {
    Check(!error.empty() && (code == PostUsage || code == PostBadValue));
    return 0;
  }
  if (!req.Help && !req.Version) CheckLetter(req, text);
  return 0;
}
