// Command-line options.
#include "main/cmdline.h"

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

void ProcessCommandLine(const std::vector<std::string>& args, RunOptions& opts) {
  for (const std::string& arg : args) {
    if (arg == "--help") {
      ShowHelp();
      Terminate(0);
    }
    if (arg == "--version") Terminate(0);
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
    // The letter is case-insensitive; values keep their case, as POSIX
    // file names are case-sensitive.
    const char letter = Upper(arg.substr(1, 1))[0];
    const std::string value = arg.substr(2);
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
        break;
    }
  }
}
