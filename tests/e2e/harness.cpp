// Whole-run harness.
#include "harness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef NMGATE_BINARY
#define NMGATE_BINARY "nmgate"
#endif

const std::vector<std::string> kStart = {
    "", "NMGATE - v0.82\xE1", "Compiled: July 25, 1996", "", "Obtaining configuration information ...", "",
};

std::string At(const Sandbox& box, std::string s) {
  for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, box.Path());
  return s;
}

std::vector<std::string> At(const Sandbox& box, std::vector<std::string> v) {
  for (std::string& s : v) s = At(box, s);
  return v;
}

std::string NmgateBinary() {
  const char* over = std::getenv("NMGATE_BIN");
  return over && *over ? over : NMGATE_BINARY;
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/nmgate-e2e-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  root_ = buf.data();
  for (const char* d : {"cfg", "net", "out", "cwd"}) MakeDir(d);
}

Sandbox::~Sandbox() {
  std::string cmd = "rm -rf '" + root_ + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

std::string Sandbox::Path(const std::string& rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

void Sandbox::MakeDir(const std::string& rel) const { ::mkdir(Path(rel).c_str(), 0777); }

void Sandbox::Write(const std::string& rel, const std::string& bytes) const {
  std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + rel);
}

std::string Sandbox::Read(const std::string& rel) const {
  std::ifstream in(Path(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::Exists(const std::string& rel) const {
  struct stat st;
  return ::lstat(Path(rel).c_str(), &st) == 0;
}

std::vector<std::string> Sandbox::List(const std::string& rel) const {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(Path(rel).c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string Slurp(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

}  // namespace

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& cwdRel,
                       const std::string& startTime, const std::vector<std::string>& env) const {
  const std::string outFile = Path(".stdout"), errFile = Path(".stderr");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(Path(cwdRel).c_str()) != 0) _exit(120);
    int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = ::open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || in < 0) _exit(121);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const std::string& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<std::string> argvS = {"faketime", startTime, NmgateBinary()};
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvS) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execvp("faketime", argv.data());
    _exit(122);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  RunResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int o = ::open(outFile.c_str(), O_RDONLY);
  int e = ::open(errFile.c_str(), O_RDONLY);
  r.Console = Slurp(o);
  r.Errors = Slurp(e);
  ::close(o);
  ::close(e);
  ::unlink(outFile.c_str());
  ::unlink(errFile.c_str());
  return r;
}

std::vector<std::string> LogLines(const std::string& logText) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < logText.size()) {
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
    bool stamped = l.size() >= 12 && l[1] == ' ' && l[4] == ':' && l[7] == ':' && l[10] == ' ' &&
                   l[11] == ' ';
    texts.push_back(stamped ? l.substr(12) : l);
  }
  return texts;
}

std::vector<std::string> ConsoleLines(const std::string& console) {
  std::vector<std::string> lines;
  std::stringstream s(console);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

namespace {

void Put(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void PutText(std::string& b, size_t at, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) b[at + i] = i < text.size() ? text[i] : '\0';
}

}  // namespace

std::string MsgBytes(const StoredMsg& m) {
  std::string b(190, '\0');
  PutText(b, 0, 36, m.WhoFrom);
  PutText(b, 36, 36, m.WhoTo);
  PutText(b, 72, 72, m.Subj);
  PutText(b, 144, 20, m.Date);
  Put(b, 164, m.TimesRead);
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
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                               (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

std::string ConfigText(const ConfigParts& c) {
  std::string t;
  auto line = [&](const std::string& s) { t += s + "\r\n"; };
  line("; NMGATE test configuration");
  if (!c.Sysop.empty()) line("SYSOP " + c.Sysop);
  if (!c.Address.empty()) line("ADDRESS " + c.Address);
  if (!c.LogFile.empty()) line("LOGFILE " + c.LogFile);
  if (!c.NetDir.empty()) line("NETDIR " + c.NetDir);
  if (!c.FtpIn.empty()) line("FTPIN " + c.FtpIn);
  for (const std::string& e : c.Extra) line(e);
  for (const FeedCfg& f : c.Feeds) {
    line("BEGIN");
    line("FTPFEED " + f.FtpFeed + (f.Using.empty() ? "" : " USING " + f.Using));
    if (!f.FtpOut.empty()) line("FTPOUT " + f.FtpOut);
    for (const std::string& e : f.Extra) line(e);
    line("END");
  }
  return t;
}

ConfigParts DefaultConfig(const Sandbox& box) {
  ConfigParts c;
  c.LogFile = box.Path("cfg/gate.log");
  c.NetDir = box.Path("net");
  FeedCfg f;
  f.FtpOut = box.Path("out");
  c.Feeds.push_back(f);
  return c;
}
