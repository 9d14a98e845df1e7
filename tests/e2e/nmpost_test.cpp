// Whole runs of nmpost, the netmail writer: what it writes is exported by a
// gateway run and tossed by crashmail with every field intact; writers at
// once take distinct numbers; a gateway run never packs half a message; a
// refused command line writes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "crashmail.h"
#include "harness.h"

extern char** environ;

namespace {

std::string NmpostBinary() {
  std::string gate = NmgateBinary();
  size_t slash = gate.rfind('/');
  return (slash == std::string::npos ? std::string(".") : gate.substr(0, slash)) + "/nmpost";
}

// Starts nmpost with the arguments and the text on standard input; its
// output goes to files named after tag in the sandbox.
pid_t StartPost(const Sandbox& box, const std::vector<std::string>& args, const std::string& text,
                const std::string& tag) {
  box.Write(tag + ".in", text);
  std::vector<std::string> all = {NmpostBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, box.Path(tag + ".in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, box.Path(tag + ".out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, box.Path(tag + ".err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
  return rc == 0 ? pid : -1;
}

RunResult WaitPost(const Sandbox& box, pid_t pid, const std::string& tag) {
  RunResult r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.ExitCode = WEXITSTATUS(status);
  r.Console = box.Read(tag + ".out");
  r.Errors = box.Read(tag + ".err");
  return r;
}

RunResult Post(const Sandbox& box, const std::vector<std::string>& args,
               const std::string& text = "") {
  return WaitPost(box, StartPost(box, args, text, "post"), "post");
}

// The options every message of these tests shares, folder net/.
std::vector<std::string> Common(const Sandbox& box, std::vector<std::string> more) {
  std::vector<std::string> args = {"-n", box.Path("net"), "-f", "Pat Example", "-t", "Jane Roe",
                                   "-o", "2:250/123", "-d", "2:250/99"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The stored messages of net/ by file name.
std::map<std::string, Stored> Folder(const Sandbox& box) {
  std::map<std::string, Stored> out;
  for (const std::string& n : box.List("net")) out[n] = ParseStored(box.Read("net/" + n));
  return out;
}

TEST(Nmpost, WrittenMessageIsExportedAndTossedIntact) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  for (const char* d : {"out2", "out3", "files"}) box.MakeDir(d);
  box.Write("files/NOTES.TXT", "notes for the point\n");
  ConfigParts cfg = DefaultConfig(box);
  cfg.Feeds[0].Extra = {"SEND_CRASH"};
  cfg.Feeds.push_back(FeedCfg{"1:100/5.0", "", box.Path("out2"), {"ROUTE-FOR 1:ALL", "SEND_IMM"}});
  cfg.Feeds.push_back(FeedCfg{"2:250/123.7", "2:250/123.0", box.Path("out3"), {}});
  box.Write("cfg/NMGATE.CFG", ConfigText(cfg));
  const std::string attach = box.Path("files/NOTES.TXT");
  ASSERT_LE(attach.size(), 71u) << "TMPDIR too long for a subject";

  struct Case {
    std::vector<std::string> args;
    std::string text;     // UTF-8, LF lines
    int feed;
    std::string from, to, subj, orig, dest;  // as stored by the tosser
    uint16_t attr;                           // as stored by the tosser
    std::string kludges;  // the text up to the serial of its MSGID
    std::string body;     // the text after the kludges, code page 437
  };
  const std::string umlauts35 = "\xC3\x9C" + std::string(33, 'b') + "\xC3\xA4";  // 35 characters
  const std::vector<Case> cases = {
      {{"-n", box.Path("net"), "-f", "J\xC3\xBCrgen Gro\xC3\x9F", "-t", umlauts35, "-o",
        "2:250/123.5", "-d", "2:250/99", "-s", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 aus K\xC3\xB6ln",
        "--private", "--crash"},
       "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln.\n\xC2\xBD Liter, 20\xC2\xB0" "C\n\nEnde", 0,
       "J\x81rgen Gro\xE1", "\x9A" + std::string(33, 'b') + "\x84", "Gr\x81\xE1" "e ? aus K\x94ln",
       "2:250/123.5", "2:250/99.0", 0x000B,
       "\x01INTL 2:250/99 2:250/123\r\x01" "FMPT 5\r\x01MSGID: 2:250/123.5 ",
       "Gr\x81\xE1" "e aus K\x94ln.\r\xAB Liter, 20\xF8" "C\r\rEnde\r"},
      {{"-n", box.Path("net"), "--from=Pat Example", "--to=Far Away", "--orig=250/123",
        "--dest=1:100/7.3", "--zone=2", "--subject=Across zones", "--hold", "-x", "dir,imm"},
       "Over the zone line.\r\nTo a point.\r\n", 1, "Pat Example", "Far Away", "Across zones",
       "2:250/123.0", "1:100/7.3", 0x0208,
       "\x01INTL 1:100/7 2:250/123\r\x01TOPT 3\r\x01" "FLAGS DIR IMM\r\x01MSGID: 2:250/123 ",
       "Over the zone line.\rTo a point.\r"},
      {{"-n", box.Path("net"), "-f", "Pat Example", "-t", "Point Seven", "-o", "2:250/123",
        "-d", "2:250/123.7", "-a", attach, "-k", "-x", "KFS"},
       "Your notes.\n", 2, "Pat Example", "Point Seven", attach, "2:250/123.0", "2:250/123.7",
       0x0098,
       "\x01INTL 2:250/123 2:250/123\r\x01TOPT 7\r\x01" "FLAGS KFS\r\x01MSGID: 2:250/123 ",
       "Your notes.\r"},
  };
  std::vector<std::string> written;  // each message's text as nmpost wrote it
  for (size_t i = 0; i < cases.size(); ++i) {
    RunResult r = Post(box, cases[i].args, cases[i].text);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string name = std::to_string(i + 1) + ".MSG";
    EXPECT_EQ(r.Console, box.Path("net/" + name) + "\n");
    EXPECT_EQ(r.Errors, "");
    Stored s = ParseStored(box.Read("net/" + name));
    EXPECT_EQ(s.Attr & 0x0100, 0x0100) << "LOCAL";
    written.push_back(s.Text);
  }
  EXPECT_EQ(box.List("net"), (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG"}));

  RunResult run = box.Run({"-P" + box.Path("cfg")});
  ASSERT_EQ(run.ExitCode, 0) << run.Console;
  EXPECT_EQ(box.Read("out3/NOTES.TXT"), "notes for the point\n");
  EXPECT_FALSE(box.Exists("files/NOTES.TXT")) << "KFS: the sent file is deleted";
  EXPECT_FALSE(box.Exists("net/3.MSG")) << "kill-sent message kept";

  const std::vector<std::string> outs = {"out", "out2", "out3"};
  const std::vector<std::string> akas = {"2:250/99.0", "1:100/5.0", "2:250/123.7"};
  for (int feed = 0; feed < 3; ++feed) {
    SCOPED_TRACE("feed " + akas[feed]);
    std::string pktName;
    const std::string pkt = PacketIn(box, outs[feed], &pktName);
    Tosser cm(box, "cm" + std::to_string(feed), akas[feed], {"CHECKPKTDEST"});
    ExpectCleanToss(cm.Toss({{pktName, pkt}}));
    std::map<int, Stored> got = cm.Netmail();
    ASSERT_EQ(got.size(), 1u);
    const Stored& s = got.begin()->second;
    const Case& c = cases[feed];
    EXPECT_EQ(s.From, c.from);
    EXPECT_EQ(s.To, c.to);
    EXPECT_EQ(s.Subj, c.subj);
    EXPECT_EQ(OrigOf(s), c.orig);
    EXPECT_EQ(DestOf(s), c.dest);
    EXPECT_EQ(s.Attr, c.attr);
    ExpectViaEnds(s.Text, written[feed]);
    // The kludges, an eight-digit hexadecimal serial, the converted text.
    const std::string& w = written[feed];
    ASSERT_EQ(w.size(), c.kludges.size() + 9 + c.body.size()) << w;
    EXPECT_EQ(w.substr(0, c.kludges.size()), c.kludges);
    EXPECT_EQ(w.substr(c.kludges.size() + 8, 1), "\r");
    EXPECT_EQ(w.find_first_not_of("0123456789abcdef", c.kludges.size()), c.kludges.size() + 8);
    EXPECT_EQ(w.substr(w.size() - c.body.size()), c.body);
  }
}

}  // namespace
