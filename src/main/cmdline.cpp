// Command-line options.
#include "main/cmdline.h"

#include <utility>

#include "kit/strings.h"
#include "platform/console.h"
#include "platform/fault.h"

void ShowHelp() {
  ConsoleLine();
  ConsoleLine("NMGATE command-line options");
  ConsoleLine();
  ConsoleLine("  -C = Config Filename (Default = NMGATE.CFG)");
  ConsoleLine("  -D = Debug mode");
  ConsoleLine("  -H = Help (You're reading it!)");
  ConsoleLine("  -P = Path to config file");
  ConsoleLine("  -T = Test Mode (Does NOT Delete/Kill Messages or Files)");
  ConsoleLine("  -V = Verbose Logging (Logs DEBUG info)");
  ConsoleLine();
  ConsoleLine("Example: NMGATE -PC:\\HUBDIR -CMYSYSTEM.CFG -D -T");
  ConsoleLine();
  ConsoleLine();
}

void ShowUsage() {
  for (const char* line : {
           "",
           "Usage: nmgate [-C FILE] [-P DIR] [-D] [-T] [-V]",
           "       nmgate --check [-C FILE] [-P DIR]",
           "       nmgate --route [-C FILE] [-P DIR] ADDRESS...",
           "       nmgate --dry-run [-C FILE] [-P DIR]",
           "",
           "  -C FILE    configuration file (default NMGATE.CFG, looked for in DIR)",
           "  -P DIR     directory of the configuration file and of NMGATE.ERR",
           "  -D         debug lines on the console",
           "  -T         test mode: nothing is deleted, killed or marked sent, but",
           "             packets and attached files ARE placed in the outbound",
           "  -V         debug lines in the log",
           "  --check    read the configuration as a run does, show every feed",
           "             and warn about what looks wrong; exit 0 clean, 1 warnings",
           "  --route    the feed a plain message to each ADDRESS would go to",
           "             (zone:net/node.point, or net/node[.point] in our zone)",
           "  --dry-run  what a run would do with every message; writes nothing",
           "  --help     this text; -H shows the classic help screen",
           "  --version  the banner only",
           "",
           "Example: nmgate -P /etc/ftn --check",
           "         nmgate -P /etc/ftn --route 2:5020/1042.3 5020/1042",
           "         nmgate -P /etc/ftn --dry-run && nmgate -P /etc/ftn",
           "",
       })
    ConsoleLine(line);
}

namespace {

// True when the argument is an option: "-" and a letter or more, or "/" and
// a letter or more without any other "/" (which would make it a path).
bool IsOption(const std::string& arg) {
  if (arg.size() < 2) return false;
  if (arg[0] == '-') return true;
  return arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

// A long option: true when it is one this program knows.
bool LongOption(const std::string& arg, RunOptions& opts) {
  if (arg == "--help") {
    ShowUsage();
    Terminate(0);
  }
  if (arg == "--version") Terminate(0);
  if (arg == "--check")
    opts.Mode = RunMode::Check;
  else if (arg == "--route")
    opts.Mode = RunMode::Route;
  else if (arg == "--dry-run")
    opts.Mode = RunMode::DryRun;
  else
    return false;
  return true;
}

}  // namespace

void ProcessCommandLine(const std::vector<std::string>& args, RunOptions& opts) {
  // Arguments that are no option, in order; true for those that may be an
  // address of --route.
  std::vector<std::pair<std::string, bool>> loose;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
      if (!LongOption(arg, opts)) loose.emplace_back(arg, false);
      continue;
    }
    if (!IsOption(arg)) {
      loose.emplace_back(arg, true);
      continue;
    }
    // The letter is case-insensitive; values keep their case, as POSIX
    // file names are case-sensitive.
    const char letter = Upper(arg.substr(1, 1))[0];
    std::string value = arg.substr(2);
    // "-P /etc/ftn": the value is the next argument, unless that is an option.
    const bool takesValue = letter == 'C' || letter == 'P';
    if (takesValue && value.empty() && i + 1 < args.size() && !args[i + 1].empty() &&
        args[i + 1][0] != '-')
      value = args[++i];
    switch (letter) {
      case 'C':
        opts.ConfigFName = value;
        break;
      case 'D':
        opts.Debug = true;
        break;
      case 'H':
        ShowHelp();
        Terminate(0);
      case 'P':
        opts.DefaultPath = value;
        if (!value.empty() && value.back() != '/') opts.DefaultPath += '/';
        break;
      case 'T':
        opts.TestMode = true;
        break;
      case 'V':
        opts.LogDebug = true;
        break;
      default:
        loose.emplace_back(arg, false);
        break;
    }
  }
  for (const auto& [arg, address] : loose) {
    if (address && opts.Mode == RunMode::Route)
      opts.Addresses.push_back(arg);
    else
      ConsoleLine("? Ignored argument: " + arg);
  }
}
