// Whole-run harness.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef NMGATE_BINARY
// A bare name, so without a build-supplied path execvp searches PATH for the program.
#define NMGATE_BINARY "nmgate"
#endif

// Compared as bytes with what ConsoleLines gives: the empty strings are blank lines, and \xE1 is
// one byte, not UTF-8.
const std::vector<std::string> kStart = {
    "", "NMGATE - v0.82\xE1", "Compiled: July 25, 1996", "", "Obtaining configuration information ...", "",
};

std::string At(const Sandbox& box, std::string s) {
  // With the root /tmp/x, "@/out" becomes "/tmp/x/out".
  for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, box.Path());
  return s;
}

std::vector<std::string> At(const Sandbox& box, std::vector<std::string> v) {
  for (std::string& s : v) s = At(box, s);
  return v;
}

std::string NmgateBinary() {
  const char* over = std::getenv("NMGATE_BIN");
  // An empty NMGATE_BIN counts as unset.
  return over && *over ? over : NMGATE_BINARY;
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/nmgate-e2e-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  root_ = buf.data();
  for (const char* d : {"cfg", "net", "out", "cwd"}) MakeDir(d);
}

Sandbox::~Sandbox() {
  // The error_code form keeps the destructor from throwing; a directory that cannot be removed is
  // only reported.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  if (ec) std::fprintf(stderr, "cannot remove the sandbox %s: %s\n", root_.c_str(), ec.message().c_str());
}

std::string Sandbox::Path(const std::string& rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

void Sandbox::MakeDir(const std::string& rel) const { ::mkdir(Path(rel).c_str(), 0777); }

void Sandbox::Write(const std::string& rel, const std::string& bytes) const {
  std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, since it leaves the stream in a failed state.
  if (!out) throw std::runtime_error("cannot write " + rel);
}

// A missing file reads as "", just like an empty one; Exists tells them apart.
std::string Sandbox::Read(const std::string& rel) const {
  std::ifstream in(Path(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::Exists(const std::string& rel) const {
  struct stat st;
  // lstat does not follow links, so a dangling link still exists here.
  return ::lstat(Path(rel).c_str(), &st) == 0;
}

std::vector<std::string> Sandbox::List(const std::string& rel) const {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(Path(rel).c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
          std::strcmp(e->d_name, ".nmgate.lock") != 0)
        names.push_back(e->d_name);
    ::closedir(d);
  }
  // readdir promises no order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& cwdRel,
                       const std::string& startTime, const std::vector<std::string>& env) const {
  // Program, Preload and the output switches keep their defaults; an empty startTime gives the
  // real clock.
  LaunchOptions opt;
  opt.Args = args;
  opt.Cwd = Path(cwdRel);
  opt.FakeTime = startTime;
  opt.Env = env;
  return Launch(opt);
}

// ---------------------------------------------------------------- launching

namespace {

// An anonymous file that takes a run's output; read back from its start.
int OutputFile(const char* name) {
  // A file, unlike a pipe, never fills up and blocks the child, so the output can wait until the
  // run has ended. Close-on-exec drops this descriptor in the program, which keeps only the dup2
  // copies.
  int fd = static_cast<int>(::syscall(SYS_memfd_create, name, 1u /* MFD_CLOEXEC */));
  if (fd < 0) throw std::runtime_error("memfd_create failed: " + std::string(std::strerror(errno)));
  return fd;
}

std::string ReadBack(int fd) {
  std::string out;
  // A negative descriptor stands for output that was not captured. Otherwise the rewind is needed
  // because parent and child share one file offset, left at the end by the child's writes. The
  // descriptor is closed here, so each can be read back only once.
  if (fd < 0) return out;
  ::lseek(fd, 0, SEEK_SET);
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

// The environment of the run, set in the child before the program starts.
void SetEnvironment(const LaunchOptions& opt) {
  if (!opt.Preload.empty()) {
    const char* pre = std::getenv("LD_PRELOAD");
    std::string preload = opt.Preload;
    // An inherited preload stays, behind the new one: "a.so" before an existing "b.so" gives
    // "a.so:b.so".
    if (pre && *pre) preload += std::string(":") + pre;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOpts = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", asanOpts.c_str(), 1);
  }
  // Applied after the preload settings, so an entry here can override them. The split is at the
  // first "=": "A=b=c" sets A to "b=c", and "A=" sets an empty value rather than removing A.
  for (const std::string& kv : opt.Env) {
    size_t eq = kv.find('=');
    if (eq == std::string::npos)
      ::unsetenv(kv.c_str());
    else
      ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
  }
}

// faketime keeps a semaphore and a shared memory segment named by its
// process id, and leaves them behind when it is killed; a later faketime
// with the same id then refuses to start.  They are removed for that id.
void ClearFaketimeLeftovers(pid_t pid) {
  const std::string id = std::to_string(pid);
  ::unlink(("/dev/shm/sem.faketime_sem_" + id).c_str());
  ::unlink(("/dev/shm/faketime_shm_" + id).c_str());
}

// In the child: the environment, the current directory, the program (under
// faketime when asked).  Never returns.
[[noreturn]] void StartProgram(const LaunchOptions& opt) {
  ::signal(SIGPIPE, SIG_DFL);
  // exec keeps the process id, so the child can clear these names before faketime starts.
  if (!opt.FakeTime.empty()) ClearFaketimeLeftovers(::getpid());  // faketime takes this id
  // _exit skips the exit handlers and unflushed buffers copied from the test process. A setup
  // failure shows as the run's ExitCode: 120 for the directory, 121 for /dev/null, 122 for the
  // exec.
  if (::chdir(opt.Cwd.c_str()) != 0) _exit(120);
  // Must come before the argument list is built: NmgateBinary reads NMGATE_BIN and execvp reads
  // PATH, and Env may set either.
  SetEnvironment(opt);
  std::vector<std::string> argvS;
  if (!opt.FakeTime.empty()) argvS = {"faketime", opt.FakeTime};
  argvS.push_back(opt.Program.empty() ? NmgateBinary() : opt.Program);
  argvS.insert(argvS.end(), opt.Args.begin(), opt.Args.end());
  std::vector<char*> argv;
  // These pointers refer into argvS, which must not grow from here on, or they would dangle.
  for (std::string& s : argvS) argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  // Reached only when the exec fails. Under a fake clock argv[0] is faketime, so the code then
  // means that faketime itself could not be started.
  _exit(122);
}

// In the child of a plain launch: standard input /dev/null, output and
// errors to the given descriptors.
void Redirect(int out, int err) {
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) _exit(121);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
}

// Waits for the child, reading the terminal (when there is one) as it
// goes; at the time limit the child's process group is killed.  Returns
// false when it had to be killed.
bool AwaitChild(pid_t pid, int terminal, int limitSeconds, std::string& shown, int& status) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
  // A process descriptor becomes readable when the child ends, so poll wakes at once instead of at
  // the next look.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
  bool ended = false, killed = false;
  // Goes on until the child has been collected and the terminal, if any, is closed, so output
  // still buffered at the child's end is not lost.
  while (!ended || terminal >= 0) {
    // The group kill also reaches the program's own children, such as the one under faketime; the
    // second kill reaches the child even if its group does not exist yet.
    if (!ended && Clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      killed = true;
    }
    // Negative once the deadline has passed. The lower bound of 1 below matters because poll takes
    // a negative timeout as no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fds[2];
    nfds_t n = 0;
    if (terminal >= 0) fds[n++] = {terminal, POLLIN, 0};
    if (!ended && pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
    // Without a process descriptor the child is looked at every few
    // milliseconds.
    int timeoutMs = pidfd < 0 && !ended ? 5 : static_cast<int>(std::max<long>(1, left.count()));
    if (ended) timeoutMs = 1000;  // the terminal's last bytes, then its end
    ::poll(fds, n, timeoutMs);
    if (terminal >= 0) {
      char buf[4096];
      // Tried whichever descriptor woke the poll; Launch made the terminal non-blocking, so with
      // no bytes waiting this returns EAGAIN.
      ssize_t got = ::read(terminal, buf, sizeof buf);
      // EIO once the program has ended; nothing for a second after its end
      // (something else holding the terminal) ends the reading too.
      bool idle = got < 0 && (errno == EAGAIN || errno == EINTR);
      // Bytes keep the loop going even after the child's end. An end or error closes the terminal
      // at once, while "nothing yet" closes it only when the child has ended.
      if (got > 0) {
        shown.append(buf, static_cast<size_t>(got));
      } else if (!idle || ended) {
        ::close(terminal);
        terminal = -1;
      }
    }
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    // After SIGKILL a blocking wait is enough; it is repeated only when a signal interrupts it.
    if (killed && !ended) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended = true;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  // A killed faketime cannot remove its own files. The child's id is faketime's id, as exec kept
  // it.
  if (killed) ClearFaketimeLeftovers(pid);
  return !killed;
}

std::string Described(const LaunchOptions& opt) {
  std::string d = opt.Program.empty() ? NmgateBinary() : opt.Program;
  for (const std::string& a : opt.Args) d += " " + a;
  return d;
}

}  // namespace

RunResult Launch(const LaunchOptions& opt) {
  // -1 marks a descriptor this kind of run does not use; AwaitChild and ReadBack both accept it.
  int out = -1, err = -1, terminal = -1, pipeFds[2] = {-1, -1};
  pid_t pid;
  if (opt.Terminal) {
    // forkpty puts the child in a new session with the terminal as its descriptors 0 to 2. It
    // therefore leads its own process group and needs neither Redirect nor setpgid.
    pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) StartProgram(opt);
    if (terminal >= 0) ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
  } else {
    err = OutputFile("errors");
    if (opt.ClosedStdout) {
      if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      ::close(pipeFds[0]);  // nobody reads
    } else {
      // Sharing one descriptor means sharing one offset, so merged output and errors follow each
      // other instead of overwriting.
      out = opt.MergeErrors ? err : OutputFile("console");
    }
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      Redirect(opt.ClosedStdout ? pipeFds[1] : out, err);
      StartProgram(opt);
    }
    // Set in both parent and child, so the group exists before AwaitChild may kill it, whichever
    // runs first.
    if (pid > 0) ::setpgid(pid, pid);
    if (opt.ClosedStdout) ::close(pipeFds[1]);
  }
  if (pid < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  RunResult r;
  int status = 0;
  if (!AwaitChild(pid, terminal, opt.TimeLimitSeconds, r.Console, status)) {
    r.TimedOut = true;
    // A non-fatal failure, so the caller still gets the result of the killed run.
    ADD_FAILURE() << "the run did not end within " << opt.TimeLimitSeconds
                  << " seconds and was killed: " << Described(opt);
  }
  r.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // A run killed by SIGKILL (9) gives Signal 9 and ExitCode 137.
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + r.Signal;
  if (!opt.Terminal) {
    // Merged output is one descriptor and must be read once, as ReadBack closes it. With a closed
    // standard output, out is -1 and Console stays empty.
    if (out != err) r.Console = ReadBack(out);
    (opt.MergeErrors ? r.Console : r.Errors) = ReadBack(err);
  }
  return r;
}

// ---------------------------------------------------------------- small disks

Tmpfs::Tmpfs(const std::string& dir, size_t bytes) : dir_(dir) {
  // Failures are kept in why_ rather than thrown, so a test can ask Ok() and skip.
  if (::geteuid() != 0) {
    why_ = "mounting a small tmpfs needs root";
    return;
  }
  const std::string opts = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0)
    why_ = "mount of a tmpfs on " + dir + " failed: " + std::strerror(errno);
  else
    mounted_ = true;
}

Tmpfs::~Tmpfs() {
  // MNT_DETACH takes the mount off the directory even while files on it are still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool Tmpfs::Unmount() {
  // Nothing is mounted: true after an earlier successful unmount, false if mounting or an earlier
  // unmount failed.
  if (!mounted_) return why_.empty();
  // Cleared before the attempt, so the destructor does not try again even if this fails.
  mounted_ = false;
  if (::umount2(dir_.c_str(), MNT_DETACH) == 0) return true;
  why_ = "unmounting " + dir_ + " failed: " + std::strerror(errno);
  return false;
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr;
}

// ---------------------------------------------------------------- reading results

std::vector<std::string> LogLines(const std::string& logText) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < logText.size()) {
    // Only CR LF ends a line; a lone CR or LF stays in the text. "a\r\nb" gives "a" and "b", and a
    // final CR LF adds no empty line.
    size_t end = logText.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(logText.substr(pos));
      break;
    }
    lines.push_back(logText.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> LogTexts(const std::string& logText) {
  std::vector<std::string> texts;
  for (const std::string& l : LogLines(logText)) {
    // "* 14:03:27  Text" matches, with blanks at 1, 10 and 11 and colons at 4 and 7, and gives
    // "Text". The size test comes first to keep the indexes in range; the digits are not checked.
    bool stamped = l.size() >= 12 && l[1] == ' ' && l[4] == ':' && l[7] == ':' && l[10] == ' ' &&
                   l[11] == ' ';
    texts.push_back(stamped ? l.substr(12) : l);
  }
  return texts;
}

std::vector<std::string> ConsoleLines(const std::string& console) {
  std::vector<std::string> lines;
  // Splits at LF alone, so a CR before it stays at the end of the line.
  std::stringstream s(console);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

namespace {

void Put(std::string& b, size_t at, uint16_t v) {
  // Low byte first on any host: 250 (0x00FA) is stored as FA 00.
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void PutText(std::string& b, size_t at, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) b[at + i] = i < text.size() ? text[i] : '\0';
}

}  // namespace

std::string MsgBytes(const StoredMsg& m) {
  // 36 + 36 + 72 + 20 bytes of text make 164, and 13 words of 2 bytes bring the header to 190.
  std::string b(190, '\0');
  PutText(b, 0, 36, m.WhoFrom);
  PutText(b, 36, 36, m.WhoTo);
  PutText(b, 72, 72, m.Subj);
  PutText(b, 144, 20, m.Date);
  Put(b, 164, m.TimesRead);
  // The destination comes before the origin for node, zone and point, but after it for net, so the
  // offsets must not be tidied into one pattern.
  Put(b, 166, m.Dest_Node);
  Put(b, 168, m.Orig_Node);
  Put(b, 170, m.Cost);
  Put(b, 172, m.Orig_Net);
  Put(b, 174, m.Dest_Net);
  Put(b, 176, m.Dest_Zone);
  Put(b, 178, m.Orig_Zone);
  Put(b, 180, m.Dest_Point);
  Put(b, 182, m.Orig_Point);
  Put(b, 184, m.ReplyTo);
  Put(b, 186, m.Attrib);
  Put(b, 188, m.NextReply);
  b += m.Text;
  if (!m.NoNul) b.push_back('\0');
  return b;
}

uint16_t WordAt(const std::string& bytes, size_t offset) {
  // Going through unsigned char stops a byte such as 0xFA from sign-extending into the high half.
  // at() throws when the string is too short for the word.
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                               (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

std::string ConfigText(const ConfigParts& c) {
  std::string t;
  auto line = [&](const std::string& s) { t += s + "\r\n"; };
  line("; NMGATE test configuration");
  // An empty field leaves its whole line out, which lets a test build a configuration without that
  // keyword.
  if (!c.Sysop.empty()) line("SYSOP " + c.Sysop);
  if (!c.Address.empty()) line("ADDRESS " + c.Address);
  if (!c.LogFile.empty()) line("LOGFILE " + c.LogFile);
  if (!c.NetDir.empty()) line("NETDIR " + c.NetDir);
  if (!c.FtpIn.empty()) line("FTPIN " + c.FtpIn);
  // Written before the first BEGIN, so these lines stay outside the feed blocks.
  for (const std::string& e : c.Extra) line(e);
  for (const FeedCfg& f : c.Feeds) {
    line("BEGIN");
    // With a Using address this reads "FTPFEED 2:250/99.0 USING 2:250/123.0".
    line("FTPFEED " + f.FtpFeed + (f.Using.empty() ? "" : " USING " + f.Using));
    if (!f.FtpOut.empty()) line("FTPOUT " + f.FtpOut);
    for (const std::string& e : f.Extra) line(e);
    line("END");
  }
  return t;
}

ConfigParts DefaultConfig(const Sandbox& box) {
  // Only fills the structure: the caller may still change it, then writes ConfigText of it into
  // the sandbox. The paths are absolute because the run's current directory is elsewhere, normally
  // cwd/.
  ConfigParts c;
  c.LogFile = box.Path("cfg/gate.log");
  c.NetDir = box.Path("net");
  FeedCfg f;
  f.FtpOut = box.Path("out");
  c.Feeds.push_back(f);
  return c;
}
