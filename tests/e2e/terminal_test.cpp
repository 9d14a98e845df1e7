// Runs on a terminal: console bytes are converted from code page 437 to
// UTF-8 when the locale says UTF-8 and pass unchanged otherwise; the
// alarm of a KFS and TFS conflict rings the terminal's bell twice.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Runs nmgate on a new terminal with the given locale; returns what the
// terminal showed (standard output and standard error both go there).
std::string OnTerminal(const std::vector<std::string>& args, const std::string& locale,
                       const std::string& cwd, int* exitCode) {
  LaunchOptions opt;
  opt.Args = args;
  opt.Cwd = cwd;
  opt.Terminal = true;
  opt.Env = {"LC_ALL=" + locale};
  RunResult r = Launch(opt);
  *exitCode = r.Signal == 0 ? r.ExitCode : -1;
  return r.Console;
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
