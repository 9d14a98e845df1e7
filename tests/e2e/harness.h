// Whole-run test harness: runs the built nmgate (and the test peers) in a
// fresh scratch directory through one launcher, under a fixed starting time
// that keeps running (faketime) when asked, and builds stored messages and
// configuration files byte by byte from the record layouts, independently
// of the program's own record code.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// What one run of the program gave.
struct RunResult {
  int ExitCode = -1;    // the exit status, or 128 + the signal that ended it
  int Signal = 0;       // the signal that ended the run, 0 when it exited
  bool TimedOut = false;  // killed at the time limit (the test has failed)
  std::string Console;  // standard output, bytes as written (on a terminal: all it showed)
  std::string Errors;   // standard error
};

// How one whole run is started.  Every whole run of the program in these
// tests goes through Launch, so each can have a fake clock, a preloaded
// library, a terminal and its own time limit.
struct LaunchOptions {
  std::string Program;            // "" for the built nmgate
  std::vector<std::string> Args;  // the arguments after the program name
  std::string Cwd;                // absolute current directory of the run
  // Under faketime from this moment ("YYYY-MM-DD HH:MM:SS"), the clock
  // running on; "" runs on the real clock.
  std::string FakeTime;
  // A library put first in LD_PRELOAD; the sanitizers are told it comes
  // before their runtime.  "" preloads nothing.
  std::string Preload;
  // On a new pseudo-terminal: standard input, output and errors are the
  // terminal, and Console is everything it showed.
  bool Terminal = false;
  // Standard output a pipe whose reader has gone, SIGPIPE at its default.
  bool ClosedStdout = false;
  // Output and errors into Console both, in the order written.
  bool MergeErrors = false;
  // "NAME=value" sets a variable, a bare "NAME" removes it.
  std::vector<std::string> Env;
  // A run still going after this many seconds is killed and the test fails.
  int TimeLimitSeconds = 20;
};

// Runs the built program once and waits for it, at most the time limit.
RunResult Launch(const LaunchOptions& opt);

// A tmpfs of a given size mounted on a directory while the object lives.
// Mounting needs root; Why() says what kept it from being mounted.
class Tmpfs {
 public:
  Tmpfs(const std::string& dir, size_t bytes);
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool Ok() const { return why_.empty(); }
  // "" when mounted, otherwise the reason it is not.
  const std::string& Why() const { return why_; }
  // Unmounts now; false (with the reason in Why()) when that fails.
  bool Unmount();

 private:
  std::string dir_, why_;
  bool mounted_ = false;
};

// True under CI (the CI variable set), where a skipped test would hide lost
// coverage.
bool InCi();

// A test whose need this machine does not meet is skipped here, and fails
// under CI.
#define SKIP_OR_FAIL_IN_CI(why)                                 \
  do {                                                          \
    const std::string why_ = (why);                             \
    if (InCi()) FAIL() << why_ << " (CI is set)";               \
    GTEST_SKIP() << why_;                                       \
  } while (0)

// A scratch directory with the sub-directories most runs need:
// cfg/ (configuration), net/ (netmail folder), out/ (an outbound
// directory), cwd/ (the current directory of the run).
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The absolute path of a name inside the sandbox ("" gives the root).
  std::string Path(const std::string& rel = "") const;
  void MakeDir(const std::string& rel) const;
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  // The names in a directory, sorted, without "." and "..", and without
  // the lock file ".nmgate.lock" that a run leaves in the directories it
  // locked (it holds nothing, and the next run locks it again).
  std::vector<std::string> List(const std::string& rel) const;

  // Runs nmgate with the arguments, in the current directory cwdRel, under
  // a clock that starts at startTime ("YYYY-MM-DD HH:MM:SS") and runs on.
  // Extra environment entries ("NAME=value") may be given.  A Launch with
  // the usual time limit.
  RunResult Run(const std::vector<std::string>& args, const std::string& cwdRel = "cwd",
                const std::string& startTime = "2026-12-22 14:03:27",
                const std::vector<std::string>& env = {}) const;

 private:
  std::string root_;
};

// The console lines every run begins with: the banner, then the heading of
// the configuration reading.
extern const std::vector<std::string> kStart;

// s, or each line of v, with every "@" replaced by the sandbox's root.
std::string At(const Sandbox& box, std::string s);
std::vector<std::string> At(const Sandbox& box, std::vector<std::string> v);

// The path of the built program.
std::string NmgateBinary();

// The CR LF lines of a log file's text, without their line ends.
std::vector<std::string> LogLines(const std::string& logText);
// The same lines without the 12-character "M HH:MM:SS  " prefix of
// F-style lines (lines shorter than that are kept as they are).
std::vector<std::string> LogTexts(const std::string& logText);
// The LF lines of console output.
std::vector<std::string> ConsoleLines(const std::string& console);

// A stored message, every field settable.
struct StoredMsg {
  std::string WhoFrom = "John Doe";
  std::string WhoTo = "Jane Roe";
  std::string Subj = "Hello";
  std::string Date = "22 Dec 26  13:00:00";
  uint16_t TimesRead = 0;
  uint16_t Dest_Node = 99, Orig_Node = 123, Cost = 0, Orig_Net = 250, Dest_Net = 250;
  uint16_t Dest_Zone = 0, Orig_Zone = 0, Dest_Point = 0, Orig_Point = 0;
  uint16_t ReplyTo = 0, Attrib = 0x0100 /* local */, NextReply = 0;
  std::string Text = "Hello there.\r";  // the text; a NUL is added unless NoNul
  bool NoNul = false;
};

// The bytes of a stored message: the 190-byte header (each text field
// NUL-padded to its width, or its first bytes when it is as long) and the
// text with its NUL.
std::string MsgBytes(const StoredMsg& m);

// Little-endian word at an offset of a byte string.
uint16_t WordAt(const std::string& bytes, size_t offset);

// A feed block of a configuration file.
struct FeedCfg {
  std::string FtpFeed = "2:250/99.0";
  std::string Using;      // USING address, "" for none
  std::string FtpOut;     // outbound directory (absolute)
  std::vector<std::string> Extra;  // further lines inside the block
};

// A configuration file: SYSOP, ADDRESS, LOGFILE, NETDIR, FTPIN and the
// feed blocks, plus extra global lines before the blocks.
struct ConfigParts {
  std::string Sysop = "Pat Example";
  std::string Address = "2:250/123.0";
  std::string LogFile;   // absolute path
  std::string NetDir;    // absolute path
  std::string FtpIn = "/tmp/nmgate-ftp-in";
  std::vector<std::string> Extra;
  std::vector<FeedCfg> Feeds;
};

// The configuration file's text (CR LF lines).
std::string ConfigText(const ConfigParts& c);

// A configuration for this sandbox with one feed 2:250/99.0 into out/:
// log cfg/gate.log, netmail net/.
ConfigParts DefaultConfig(const Sandbox& box);
