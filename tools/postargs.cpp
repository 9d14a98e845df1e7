// Reading and checking nmpost's options.
#include "postargs.h"

#include <getopt.h>

#include "fidonet/records.h"
#include "misc/fidoaddr.h"
#include "platform/cp437.h"

// Turns nmpost's command line into a PostRequest, or into an exit code and one error message.
// ReadPostArgs drives it: ReadOptions scans argv with getopt_long, storing switches, flags, folder
// and files in the request and the remaining values as raw text in RawArgs. Only after the whole
// scan are addresses, names and subject checked and stored in the letter, because options may come
// in any order and some depend on others. The first refusal ends the work, leaving the request
// partly filled, so its contents count only when PostWritten comes back.
const char* const PostUsageText =
    "Usage: nmpost -n DIR -f NAME -t NAME -o ADDR -d ADDR [OPTION]... < TEXT\n"
    "Writes one netmail into a *.MSG netmail folder; the text comes from standard\n"
    "input (UTF-8).\n"
    "\n"
    "  -n, --netmail=DIR    the netmail folder\n"
    "  -f, --from=NAME      the sender's name (at most 35 characters)\n"
    "  -t, --to=NAME        the addressee's name (at most 35 characters)\n"
    "  -o, --orig=ADDR      the sender's address, zone:net/node[.point]\n"
    "  -d, --dest=ADDR      the addressee's address\n"
    "  -z, --zone=ZONE      the zone of addresses written net/node[.point]\n"
    "  -s, --subject=TEXT   the subject (at most 71 characters)\n"
    "  -a, --attach=FILE    attach a file (may be repeated); the subject is the\n"
    "                       files' paths\n"
    "  -p, --private        private\n"
    "  -c, --crash          crash\n"
    "  -H, --hold           hold\n"
    "  -k, --kill           kill when sent\n"
    "  -x, --flag=WORDS     ^aFLAGS words: KFS TFS DIR IMM LOK CFM HIR COV SIG LET\n"
    "                       FAX FPU HUB ZON XMA NPD (may be repeated)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit codes: 0 written, 1 a value refused, 2 usage, 3 no netmail folder,\n"
    "4 not written.\n";

namespace {

// Upper case is required here, since AddFlags raises a word to upper case before comparing. The
// usage text lists the same words, so a change belongs in both places.
const char* const KnownFlags[] = {"KFS", "TFS", "DIR", "IMM", "LOK", "CFM", "HIR", "COV",
                                  "SIG", "LET", "FAX", "FPU", "HUB", "ZON", "XMA", "NPD"};

// Adds the words of an option value (blanks or commas between them).
bool AddFlags(const std::string& value, std::vector<std::string>& flags, std::string& error) {
  std::string word;
  // The index runs one past the end and reads a blank there, so the last word is closed by the
  // same code as the others. "kfs,imm" gives KFS at the comma and IMM at that extra step.
  for (size_t i = 0; i <= value.size(); ++i) {
    char c = i < value.size() ? value[i] : ' ';
    if (c != ' ' && c != ',' && c != '\t') {
      word += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      continue;
    }
    // Neighbouring separators, as in "KFS, IMM", leave an empty word, which is passed over instead
    // of being refused as unknown.
    if (word.empty()) continue;
    bool known = false;
    for (const char* k : KnownFlags) known = known || word == k;
    if (!known) {
      error = "unknown flag \"" + word + "\"";
      return false;
    }
    // The list may already hold words from an earlier --flag, so a repeated word is dropped and
    // each is kept once.
    bool twice = false;
    for (const std::string& f : flags) twice = twice || f == word;
    if (!twice) flags.push_back(word);
    word.clear();
  }
  return true;
}

bool HasFlag(const std::vector<std::string>& flags, const char* f) {
  for (const std::string& g : flags)
    if (g == f) return true;
  return false;
}

// A name or subject in code page 437 within its width, without control
// characters (which would end or break the field for a reader).
bool FieldText(const char* what, const std::string& utf8, size_t width, std::string& out,
               std::string& error) {
  // Conversion comes before the width check because the width counts code page 437 bytes, one per
  // character. An "é" takes two bytes in UTF-8 but one here.
  out = Utf8ToCp437(utf8);
  // The bytes must be read as unsigned: with a signed char, those from 128 up would be negative
  // and pass for control characters.
  for (unsigned char c : out)
    if (c < 32 || c == 127) {
      error = std::string("the ") + what + " holds a control character";
      return false;
    }
  if (out.size() > width) {
    error = std::string("the ") + what + " is longer than " + std::to_string(width) +
            " characters";
    return false;
  }
  return true;
}

// The option that getopt_long stopped at, as it was typed.
std::string OptionName(char** argv) {
  std::string arg = optind > 0 ? argv[optind - 1] : "";
  // A long option is cut at its equals sign, so "--bogus=1" is reported as --bogus. Without one,
  // find returns npos and substr keeps the whole text.
  if (arg.rfind("--", 0) == 0) return arg.substr(0, arg.find('='));
  return std::string("-") + static_cast<char>(optopt ? optopt : '?');
}

// Texts that can't be judged during the scan, for instance an --orig typed before the --zone it
// relies on. subjectGiven tells an empty --subject from none at all, which matters when files are
// attached.
struct RawArgs {
  std::string from, to, orig, dest, zone, subject;
  bool subjectGiven = false;
};

// Reads the options into raw texts, the request's switches and flags.
int ReadOptions(int argc, char** argv, PostRequest& req, RawArgs& raw, std::string& error) {
  static const option longOpts[] = {
      {"netmail", required_argument, nullptr, 'n'}, {"from", required_argument, nullptr, 'f'},
      {"to", required_argument, nullptr, 't'},      {"orig", required_argument, nullptr, 'o'},
      {"dest", required_argument, nullptr, 'd'},    {"zone", required_argument, nullptr, 'z'},
      {"subject", required_argument, nullptr, 's'}, {"attach", required_argument, nullptr, 'a'},
      {"private", no_argument, nullptr, 'p'},       {"crash", no_argument, nullptr, 'c'},
      {"hold", no_argument, nullptr, 'H'},          {"kill", no_argument, nullptr, 'k'},
      {"flag", required_argument, nullptr, 'x'},    {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},       {nullptr, 0, nullptr, 0}};
  optind = 0;  // a fresh scan, also when called more than once
  // Silences getopt's own messages on standard error; the caller gets the text through error
  // instead.
  opterr = 0;
  int c;
  // The leading "+" stops the scan at the first argument that is no option, and the ":" after it
  // makes a missing value come back as ':' rather than '?'. Long options return their short
  // letter, so both forms share a case. A repeated single-value option keeps its last value, while
  // files, flags and attribute bits add up.
  while ((c = getopt_long(argc, argv, "+:n:f:t:o:d:z:s:a:pcHkx:hV", longOpts, nullptr)) != -1) {
    // optarg is null for options without a value, and a std::string must not be built from a null
    // pointer.
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'n': req.Folder = value; break;
      case 'f': raw.from = value; break;
      case 't': raw.to = value; break;
      case 'o': raw.orig = value; break;
      case 'd': raw.dest = value; break;
      case 'z': raw.zone = value; break;
      case 's': raw.subject = value; raw.subjectGiven = true; break;
      case 'a': req.Files.push_back(value); break;
      case 'p': req.Mail.Attr |= _Private; break;
      case 'c': req.Mail.Attr |= _Crash; break;
      case 'H': req.Mail.Attr |= _Hold; break;
      case 'k': req.Mail.Attr |= _KillSent; break;
      case 'x':
        if (!AddFlags(value, req.Mail.Flags, error)) return PostBadValue;
        break;
      case 'h': req.Help = true; break;
      case 'V': req.Version = true; break;
      case ':':
        error = "option " + OptionName(argv) + " needs a value";
        return PostUsage;
      default:
        error = "unknown option " + OptionName(argv);
        return PostUsage;
    }
  }
  // Since the scan stops at the first stray word, "-p hello -c" ends here with -c unread and
  // "hello" named in the error.
  if (optind < argc) {
    error = std::string("unexpected argument \"") + argv[optind] + "\"";
    return PostUsage;
  }
  return PostWritten;
}

}  // namespace

namespace {

// Reads one address option, with the zone for the short form.
bool Address(const char* what, const std::string& text, uint16_t zone, FidoAddr& out,
             std::string& error) {
  if (ParseFidoAddr(text, zone, out)) return true;
  error = std::string("the ") + what + " address \"" + text + "\" is no zone:net/node[.point]";
  // The hint appears only when no default zone was given and the text has no colon, as with
  // "5020/1" typed without --zone.
  if (zone == 0 && text.find(':') == std::string::npos && !text.empty())
    error += " (give the zone, or this system's zone with --zone)";
  return false;
}

// The subject of a file attach: the files' absolute paths, blank between.
bool AttachSubject(PostRequest& req, const std::string& cwd, std::string& error) {
  std::string subject;
  for (std::string& f : req.Files) {
    // Blanks separate the paths in the subject, so a path holding one could not be told from two
    // paths.
    if (f.empty() || f.find(' ') != std::string::npos) {
      error = "an attached file's path is empty or holds a blank: \"" + f + "\"";
      return false;
    }
    // Changes the entry in req.Files itself, so list and subject agree. With cwd "/home/u",
    // "a.zip" becomes "/home/u/a.zip"; a cwd ending in a slash, such as "/", gets no second one.
    if (f[0] != '/') f = (cwd.empty() || cwd.back() != '/' ? cwd + "/" : cwd) + f;
    subject += (subject.empty() ? "" : " ") + f;
  }
  // The joining blanks count too: paths of 35 and 36 characters make 72, one more than the 71
  // named in the usage text.
  if (subject.size() > MaxSubjectLength) {
    error = "the attached files' paths are longer than the subject's " +
            std::to_string(MaxSubjectLength) + " characters";
    return false;
  }
  req.Mail.Subject = subject;
  req.Mail.Attr |= _File;
  return true;
}

}  // namespace

int ReadPostArgs(int argc, char** argv, const std::string& cwd, PostRequest& req,
                 std::string& error) {
  RawArgs raw;
  int code = ReadOptions(argc, argv, req, raw, error);
  // Help and version skip the remaining checks, so "nmpost -h" alone succeeds. PostWritten then
  // doesn't mean a complete letter; the caller has to look at Help and Version first.
  if (code != PostWritten || req.Help || req.Version) return code;
  // Picks the first absent option in this order. An empty value, as in "--from=", counts as
  // absent.
  const char* missing = req.Folder.empty() ? "--netmail" : raw.from.empty() ? "--from"
                        : raw.to.empty()   ? "--to"      : raw.orig.empty() ? "--orig"
                        : raw.dest.empty() ? "--dest"    : nullptr;
  if (missing) {
    error = std::string("option ") + missing + " is missing";
    return PostUsage;
  }
  FidoAddr zone;
  uint16_t z = 0;
  if (!raw.zone.empty()) {
    // Borrows the address parser to check the number: "2" is parsed as "2:0/0" and only the zone
    // is taken from the result. Without --zone, z stays 0, meaning no default.
    if (!ParseFidoAddr(raw.zone + ":0/0", 0, zone)) {
      error = "the zone \"" + raw.zone + "\" is no number from 1 to 65535";
      return PostBadValue;
    }
    z = zone.Zone;
  }
  Letter& m = req.Mail;
  // The || chain stops at the first failure, so error keeps the message of the value that was
  // refused.
  if (!FieldText("sender's name", raw.from, MaxNameLength, m.From, error) ||
      !FieldText("addressee's name", raw.to, MaxNameLength, m.To, error) ||
      !Address("sender's", raw.orig, z, m.Orig, error) ||
      !Address("addressee's", raw.dest, z, m.Dest, error))
    return PostBadValue;
  if (req.Files.empty()) {
    if (!FieldText("subject", raw.subject, MaxSubjectLength, m.Subject, error)) return PostBadValue;
  } else if (raw.subjectGiven) {
    error = "a file attach takes no --subject: its subject is the files' paths";
    return PostBadValue;
  } else if (!AttachSubject(req, cwd, error)) {
    return PostBadValue;
  }
  // Flags are compared only now, since KFS and TFS may come from separate --flag options and
  // --attach may follow either of them.
  if (HasFlag(m.Flags, "KFS") && HasFlag(m.Flags, "TFS")) {
    error = "the flags KFS and TFS exclude each other";
    return PostBadValue;
  }
  if ((HasFlag(m.Flags, "KFS") || HasFlag(m.Flags, "TFS")) && req.Files.empty()) {
    error = "the flags KFS and TFS need a file attach";
    return PostBadValue;
  }
  return PostWritten;
}
