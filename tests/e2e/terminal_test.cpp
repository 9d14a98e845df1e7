// Runs on a terminal: console bytes are converted from code page 437 to
// UTF-8 when the locale says UTF-8 and pass unchanged otherwise; the
// alarm of a KFS and TFS conflict rings the terminal's bell twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"

namespace {

// Runs nmgate on a new terminal with the given locale; returns what the
// terminal showed (standard output and standard error both go there).
std::string OnTerminal(const std::vector<std::string>& args, const std::string& locale,
                       const std::string& cwd, int* exitCode) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(120);
    setenv("LC_ALL", locale.c_str(), 1);
    std::vector<std::string> argv = {NmgateBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(121);
  }
  std::string shown;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has ended
    shown.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return shown;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Terminal, Utf8LocaleShowsCodePage437Characters) {
  Sandbox box;
  int code = -1;
  // The banner's beta sign is 0xE1 in code page 437: U+00DF on UTF-8.
  std::string shown = OnTerminal({"--version"}, "C.UTF-8", box.Path("cwd"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(shown.find("NMGATE - v0.82\xC3\x9F"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\xE1'), std::string::npos);

  // The status line's 0xFE is the small black square U+25A0.
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  shown = OnTerminal({"-P" + box.Path("cfg")}, "C.UTF-8", box.Path("cwd"), &code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(shown.find("\xE2\x96\xA0 Creating system log"), std::string::npos) << shown;

  // The arrow 0x10 between two addresses shows as the triangle U+25BA.
  box.Write("net/1.MSG", MsgBytes(StoredMsg{}));
  shown = OnTerminal({"-P" + box.Path("cfg")}, "C.UTF-8", box.Path("cwd"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(shown.find("2:250/123.0 \xE2\x96\xBA 2:250/99.0 : SENT "), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x10'), std::string::npos);
}

TEST(Terminal, OtherLocaleGetsTheBytesUnchanged) {
  Sandbox box;
  int code = -1;
  std::string shown = OnTerminal({"--version"}, "C", box.Path("cwd"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(shown.find("NMGATE - v0.82\xE1"), std::string::npos) << shown;
}

TEST(Terminal, KfsAndTfsTogetherRingTwice) {
  Sandbox box;
  box.Write("cwd/A.ZIP", "zip A\r\n");
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  StoredMsg m;
  m.Attrib = 0x0100 | 0x0010;
  m.Subj = box.Path("cwd/A.ZIP");
  m.Text = "\x01" "FLAGS KFS TFS\rfiles\r";
  box.Write("net/1.MSG", MsgBytes(m));
  int code = -1;
  std::string shown = OnTerminal({"-P" + box.Path("cfg")}, "C", box.Path("cwd"), &code);
  EXPECT_EQ(code, 0) << shown;
  EXPECT_EQ(Count(shown, "\x07"), 2u) << shown;
  EXPECT_NE(shown.find("Warning: I'm confused! ^aFLAGS: KFS & TFS"), std::string::npos);
  EXPECT_EQ(box.Read("cwd/A.ZIP"), "");  // truncated to be safe, not erased
}
