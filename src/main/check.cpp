// The configuration check.
#include "main/check.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/readconfig.h"
#include "config/routes.h"
#include "kit/files.h"
#include "kit/strings.h"
#include "main/summary.h"
#include "misc/address.h"
#include "netmail/reasons.h"
#include "platform/console.h"
#include "platform/disk.h"

namespace {

// Shows the settings and the feeds a run would use, then gathers warnings about the configuration
// and prints them, with an exit code that tells whether there were any. CheckConfig counts the
// usable feeds once and hands that count to the feed, directory and rule checks. Config and
// ConfigNotes must come from the same reading: feed n in one is feed n in the other, counted from
// 1, and RuleLines runs parallel to Rules. The checks append to one shared Warnings object, so
// their call order is the order of the output.
std::string Line(int n) { return "line " + Int_to_Str(n); }

// The number of defined feeds: the first entry that is not defined ends
// the table.
int FeedCount(const Config& cfg) {
  // The bound is tested before the entry, so no index above MAXFEEDS is read. With feeds 1, 2 and
  // 4 defined the result is 2.
  int n = 0;
  while (n < MAXFEEDS && cfg.Feeds[n + 1].Defined) ++n;
  return n;
}

// One feed as a run will use it.
void ShowFeed(const Config& cfg, const ConfigNotes& notes, int n) {
  const FeedRec& f = cfg.Feeds[n];
  const FeedLines& l = notes.Feeds[n];
  ConsoleLine();
  ConsoleLine("Feed #" + Int_to_Str(n) + " " +
              AddrText(f.FTPZone, f.FTPNet, f.FTPNode, f.FTPPoint) + " (block of " + Line(l.Begin) +
              ")");
  ConsoleLine("  Using AKA ......: " + AddrText(f.Zone, f.Net, f.Node, f.Point));
  std::string options;
  const std::pair<bool, const char*> flags[] = {{f.Send_Crash, "SEND_CRASH"},
                                                {f.Send_IMM, "SEND_IMM"},
                                                {f.Ignore_DIR, "IGNORE_DIR"},
                                                {f.NoKFS, "NOKFS"},
                                                {f.NoTFS, "NOTFS"}};
  for (const auto& [on, name] : flags)
    if (on) options += std::string(options.empty() ? "" : " ") + name;
  ConsoleLine("  Options ........: " + (options.empty() ? std::string("none") : options));
  ConsoleLine("  FTP outbound ...: " + f.FTPOutPath);
  ConsoleLine("  FTP inbound ....: " +
              (f.FTPInPath.empty() ? cfg.FTPInPath + " (the global one)" : f.FTPInPath));
  // Only the length is printed, which keeps the password itself off the console.
  ConsoleLine("  Password .......: " + (f.PktPassword.empty()
                                            ? std::string("none")
                                            : Int_to_Str(f.PktPassword.size()) + " characters"));
  if (f.Rules.empty()) ConsoleLine("  Rules ..........: none; only mail addressed to the feed");
  for (size_t i = 0; i < f.Rules.size(); ++i)
    ConsoleLine("  Rule " + Int_to_Str(static_cast<int64_t>(i + 1)) + " (" + Line(l.RuleLines[i]) +
                "): " + RuleText(f.Rules[i]));
}

// The warnings, gathered kind by kind, each with its line where it has one.
struct Warnings {
  std::vector<std::string> Lines;
  void Add(int line, const std::string& text) {
    Lines.push_back("Warning: " + (line ? Line(line) + ": " : std::string()) + text);
  }
};

void WordWarnings(const ConfigNotes& notes, Warnings& w) {
  for (const LineNote& u : notes.Unknown) {
    // An empty result means there is no keyword to suggest, and the hint is left out.
    const std::string near = NearestKeyword(u.Text);
    w.Add(u.Line, "\"" + u.Text + "\" is no keyword; the line is ignored" +
                      (near.empty() ? "" : " (did you mean " + near + "?)") + ".");
  }
  for (const LineNote& o : notes.OutsideBlock)
    w.Add(o.Line, o.Text + " outside a BEGIN/END block is ignored.");
  for (const LineNote& d : notes.DroppedPatterns)
    w.Add(d.Line, "route pattern \"" + d.Text + "\" can't be completed; it is ignored.");
  if (notes.OpenBlock) w.Add(notes.OpenBlock, "BEGIN with no END before the end of the file.");
}

void DirWarnings(const Config& cfg, const ConfigNotes& notes, int feeds, Warnings& w) {
  // DirectoryProblem describes the trouble in words that complete the sentence; an empty text
  // means there is nothing to report.
  auto dir = [&w](int line, const std::string& what, const std::string& path) {
    const std::string problem = DirectoryProblem(path);
    if (!problem.empty()) w.Add(line, what + " \"" + path + "\" is " + problem + ".");
  };
  // NETDIR is checked even when no line set it, and the warning then has no line number. The
  // global FTPIN is checked only when a line gave it.
  dir(notes.NetDirLine, "NETDIR", cfg.NetPath);
  if (notes.FtpInLine) dir(notes.FtpInLine, "FTPIN", cfg.FTPInPath);
  for (int n = 1; n <= feeds; ++n) {
    const FeedRec& f = cfg.Feeds[n];
    const FeedLines& l = notes.Feeds[n];
    // A feed without its own FTPIN line is skipped here, as it uses the global directory checked
    // above.
    if (l.FtpIn) dir(l.FtpIn, "FTPIN of " + FeedLabel(n, cfg.Feeds), f.FTPInPath);
    dir(l.FtpOut, "FTPOUT of " + FeedLabel(n, cfg.Feeds), f.FTPOutPath);
    // Each pair of feeds is compared once, and the warning goes to the later feed's FTPOUT line.
    // Three feeds give the pairs 2-1, 3-1 and 3-2.
    for (int m = 1; m < n; ++m) {
      FileInfo a, b;
      const FeedRec& g = cfg.Feeds[m];
      // When both paths can be looked up, what the disk reports decides, so differing spellings
      // need not hide a shared directory. If either lookup fails, as for a directory not yet made,
      // the texts must be equal to count as the same.
      const bool same = (TheDisk().PathInfo(f.FTPOutPath, true, a) == 0 &&
                         TheDisk().PathInfo(g.FTPOutPath, true, b) == 0)
                            ? a.Same(b)
                            : f.FTPOutPath == g.FTPOutPath;
      if (same)
        w.Add(l.FtpOut, FeedLabel(n, cfg.Feeds) + " has the FTPOUT of " + FeedLabel(m, cfg.Feeds) +
                            " (" + Line(notes.Feeds[m].FtpOut) +
                            "): each would see the other's packets.");
    }
  }
}

void FeedWarnings(const Config& cfg, const ConfigNotes& notes, int feeds, Warnings& w) {
  for (int n = 1; n <= feeds; ++n) {
    const FeedLines& l = notes.Feeds[n];
    // A password of exactly 8 characters brings no warning.
    if (l.PasswordWritten > 8)
      w.Add(l.Password, "the password of " + FeedLabel(n, cfg.Feeds) + " has " +
                            Int_to_Str(static_cast<int64_t>(l.PasswordWritten)) +
                            " characters; a packet holds 8, so it will be cut to the first 8.");
    if (!l.FtpFeed) w.Add(l.Begin, "feed #" + Int_to_Str(n) + " has no FTPFEED line.");
  }
  // A block that defines nothing ends the table: the blocks after it are
  // never used.
  if (feeds < MAXFEEDS && notes.Feeds[feeds + 1].Begin)
    w.Add(notes.Feeds[feeds + 1].Begin,
          "this block has no FTPFEED or FTPOUT, so it and every block after it are never used.");
}

// The rule that makes rule j of feed n useless, in words, or "".
std::string DeadRule(const Config& cfg, const ConfigNotes& notes, int n, size_t j) {
  // The reasons are tried in order and the first that applies is returned: rules earlier in the
  // same feed, then the feeds before it. The text continues a sentence that RuleWarnings begins
  // with the rule and its feed.
  const std::vector<RouteRec>& rules = cfg.Feeds[n].Rules;
  const RouteRec& r = rules[j];
  auto where = [&](int feed, size_t i) {
    return RuleText(cfg.Feeds[feed].Rules[i]) + " (" + Line(notes.Feeds[feed].RuleLines[i]) + ")";
  };
  // An except rule has an effect only on addresses that an earlier 'I' rule takes. One overlapping
  // rule is enough to make it useful; it need not cover the whole pattern.
  if (r.Action == 'E') {
    for (size_t i = 0; i < j; ++i)
      if (rules[i].Action == 'I' && RulesOverlap(rules[i], r)) return "";
    return "can never withhold anything: no ROUTE-FOR before it in its feed takes these addresses.";
  }
  // Covering is judged one rule at a time, so two earlier rules that take all of r's addresses
  // only between them bring no warning.
  for (size_t i = 0; i < j; ++i)
    if (rules[i].Action == 'I' && RuleCovers(rules[i], r))
      return "can never match: " + where(n, i) + " before it takes every address it does.";
  for (int m = 1; m < n; ++m) {
    const std::vector<RouteRec>& earlier = cfg.Feeds[m].Rules;
    // One overlapping except rule, wherever it stands in the earlier feed, rules that whole feed
    // out as a reason. This leans towards silence: a rule that might still get mail is not
    // reported as dead.
    bool withheld = false;  // an except rule of that feed may let some through
    for (const RouteRec& e : earlier) withheld |= e.Action == 'E' && RulesOverlap(e, r);
    if (withheld) continue;
    for (size_t i = 0; i < earlier.size(); ++i)
      if (earlier[i].Action == 'I' && RuleCovers(earlier[i], r))
        return "can never match: " + where(m, i) + " of feed #" + Int_to_Str(m) +
               " takes every address it does first.";
  }
  return "";
}

void RuleWarnings(const Config& cfg, const ConfigNotes& notes, int feeds, Warnings& w) {
  for (int n = 1; n <= feeds; ++n) {
    const FeedRec& f = cfg.Feeds[n];
    // j indexes Rules and RuleLines alike, which is how the warning gets the line of its rule.
    for (size_t j = 0; j < f.Rules.size(); ++j) {
      const std::string why = DeadRule(cfg, notes, n, j);
      if (!why.empty())
        w.Add(notes.Feeds[n].RuleLines[j],
              RuleText(f.Rules[j]) + " of " + FeedLabel(n, cfg.Feeds) + " " + why);
    }
  }
}

}  // namespace

int CheckConfig(const Config& cfg, const ConfigNotes& notes, const RunOptions& opts) {
  SettingsSummary(cfg, opts, false);
  // Feeds past the first undefined entry are neither shown nor checked; FeedWarnings reports the
  // block that cut the table short.
  const int feeds = FeedCount(cfg);
  ConsoleLine();
  ConsoleLine("Feeds, in the order they are tried: " + Int_to_Str(feeds));
  for (int n = 1; n <= feeds; ++n) ShowFeed(cfg, notes, n);
  // Everything is gathered before anything is printed, so the warnings follow the feed listing as
  // one group, ordered by kind and not by line number.
  Warnings w;
  WordWarnings(notes, w);
  FeedWarnings(cfg, notes, feeds, w);
  DirWarnings(cfg, notes, feeds, w);
  RuleWarnings(cfg, notes, feeds, w);
  ConsoleLine();
  for (const std::string& l : w.Lines) ConsoleLine(l);
  if (w.Lines.empty()) {
    ConsoleLine("Configuration check: no warnings.");
    return 0;
  }
  ConsoleLine("Configuration check: " + Int_to_Str(static_cast<int64_t>(w.Lines.size())) +
              " warning(s).");
  // The exit code is 1 however many warnings there are; the number appears only in the text.
  return 1;
}
