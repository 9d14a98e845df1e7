// Whole runs of nmpost, the netmail writer: what it writes is exported by a
// gateway run and tossed by crashmail with every field intact; writers at
// once take distinct numbers; a gateway run never packs half a message; a
// refused command line writes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crashmail_peer.h"
#include "harness.h"
#include "toolrun.h"

namespace {

using namespace crashpeer;

// Starts nmpost; its output goes to files named after tag.
pid_t StartPost(const Sandbox& box, const std::vector<std::string>& args, const std::string& text,
                const std::string& tag) {
  return StartTool(box, "nmpost", args, text, tag);
}

// Runs nmpost to its end.
RunResult Post(const Sandbox& box, const std::vector<std::string>& args,
               const std::string& text = "") {
  return RunTool(box, "nmpost", args, text);
}

// The options every message of these tests shares, folder net/.
std::vector<std::string> Common(const Sandbox& box, std::vector<std::string> more) {
  std::vector<std::string> args = {"-n", box.Path("net"), "-f", "Pat Example", "-t", "Jane Roe",
                                   "-o", "2:250/123", "-d", "2:250/99"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The stored messages of net/ by file name; hidden names (the lock file)
// are left out.
std::map<std::string, Stored> Folder(const Sandbox& box) {
  std::map<std::string, Stored> out;
  for (const std::string& n : box.List("net"))
    if (n[0] != '.') out[n] = ParseStored(box.Read("net/" + n));
  return out;
}

TEST(Nmpost, WrittenMessageIsExportedAndTossedIntact) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  const ConfigParts cfg = ThreeSystems(box, {"SEND_CRASH"}, {"SEND_IMM"});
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
  const std::string umlauts35 = std::string("\xC3\x9C").append(33, 'b').append("\xC3\xA4");  // 35 characters
  const std::vector<Case> cases = {
      {{"-n", box.Path("net"), "-f", "J\xC3\xBCrgen Gro\xC3\x9F", "-t", umlauts35, "-o",
        "2:250/123.5", "-d", "2:250/99", "-s", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 aus K\xC3\xB6ln",
        "--private", "--crash"},
       "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln.\n\xC2\xBD Liter, 20\xC2\xB0" "C\n\nEnde", 0,
       "J\x81rgen Gro\xE1", std::string("\x9A").append(33, 'b').append("\x84"), "Gr\x81\xE1" "e ? aus K\x94ln",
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
  ASSERT_EQ(run.ExitCode, 0) << run.Console << run.Errors;
  EXPECT_EQ(box.Read("out3/NOTES.TXT"), "notes for the point\n");
  EXPECT_FALSE(box.Exists("files/NOTES.TXT")) << "KFS: the sent file is deleted";
  EXPECT_FALSE(box.Exists("net/3.MSG")) << "kill-sent message kept";

  for (int feed = 0; feed < 3; ++feed) {
    SCOPED_TRACE("feed " + ThreeAkas[feed]);
    std::string pktName;
    const std::string pkt = PacketIn(box, ThreeOuts[feed], &pktName);
    Tosser cm(box, "cm" + std::to_string(feed), ThreeAkas[feed], {"CHECKPKTDEST"});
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

// Two writers started at once, round after round, never share a number:
// every message stands whole under a number of its own, and no hidden
// name is left behind.
TEST(Nmpost, WritersAtOnceTakeTwoNumbers) {
  Sandbox box;
  constexpr int kRounds = 15;
  std::set<std::string> texts;
  for (int round = 0; round < kRounds; ++round) {
    pid_t a = StartPost(box, Common(box, {"-s", std::string("A") + std::to_string(round)}),
                        std::string("writer A round ") + std::to_string(round) + "\n", "a");
    pid_t b = StartPost(box, Common(box, {"-s", std::string("B") + std::to_string(round)}),
                        std::string("writer B round ") + std::to_string(round) + "\n", "b");
    RunResult ra = WaitTool(box, a, "a"), rb = WaitTool(box, b, "b");
    ASSERT_EQ(ra.ExitCode, 0) << ra.Errors;
    ASSERT_EQ(rb.ExitCode, 0) << rb.Errors;
    EXPECT_NE(ra.Console, rb.Console);
  }
  std::map<std::string, Stored> msgs = Folder(box);
  ASSERT_EQ(msgs.size(), 2u * kRounds);
  for (int n = 1; n <= 2 * kRounds; ++n) {
    ASSERT_EQ(msgs.count(std::to_string(n) + ".MSG"), 1u) << n;
    const Stored& s = msgs[std::to_string(n) + ".MSG"];
    std::string body = "writer " + s.Subj.substr(0, 1) + " round " + s.Subj.substr(1) + "\r";
    ASSERT_GE(s.Text.size(), body.size());
    EXPECT_EQ(s.Text.substr(s.Text.size() - body.size()), body);
    texts.insert(s.Subj);
  }
  EXPECT_EQ(texts.size(), 2u * kRounds);
}

// Where the file system refuses both the no-replace rename and hard links,
// writers at once still take a number each: the check that a number is free
// and the rename happen under the folder's lock.
TEST(Nmpost, WritersWithoutLinksTakeTheLockAndTwoNumbers) {
#ifndef FAULTSHIM_PATH
  GTEST_SKIP() << "built without the fault library";
#else
  Sandbox box;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> env = {
      std::string("LD_PRELOAD=") + FAULTSHIM_PATH, "FAULT_ROOT=" + box.Path("net"),
      "FAULT_NO_LINKS=1", std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
      ":verify_asan_link_order=0"};
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> pids;
    for (const char* w : {"a", "b", "c"})
      pids.push_back(StartTool(box, "nmpost",
                               Common(box, {"-s", std::string(w) + std::to_string(round)}),
                               "text\n", w, env));
    for (size_t i = 0; i < pids.size(); ++i) {
      RunResult r = WaitTool(box, pids[i], std::string(1, static_cast<char>('a' + i)));
      ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    }
  }
  std::map<std::string, Stored> msgs = Folder(box);
  std::set<std::string> subjects;
  for (const auto& [name, s] : msgs) subjects.insert(s.Subj);
  EXPECT_EQ(subjects.size(), 3u * kRounds);
  EXPECT_EQ(msgs.size(), 3u * kRounds);
  EXPECT_TRUE(msgs.count(std::to_string(3 * kRounds) + ".MSG"));
  // Nothing hidden is left but the lock file (which the sandbox's listing
  // leaves out), which shows the lock was taken.
  std::vector<std::string> hidden;
  for (const std::string& n : box.List("net"))
    if (n[0] == '.') hidden.push_back(n);
  EXPECT_EQ(hidden, std::vector<std::string>{});
  EXPECT_TRUE(box.Exists("net/.nmgate.lock"));
#endif
}

// Gateway runs while a bounded stream of writers fills the folder: every
// message is packed once and whole, the last line of its text included.
TEST(Nmpost, GatewayRunsBesideWritersPackOnlyWholeMessages) {
  REQUIRE_CRASHMAIL();
  Sandbox box;
  box.Write("cfg/NMGATE.CFG", ConfigText(DefaultConfig(box)));
  constexpr int kWriters = 30;
  auto textOf = [](int k) {
    std::string t;
    for (int line = 0; line < 150; ++line)
      t += std::string("Message ") + std::to_string(k) + ", line " + std::to_string(line) + " of a long text.\n";
    return t.append("END ").append(std::to_string(k)).append("\n");
  };
  std::atomic<bool> done{false};
  std::thread writers([&] {
    for (int k = 0; k < kWriters; ++k) {
      RunResult r = WaitTool(box, StartPost(box, Common(box, {"-s", std::string("M") + std::to_string(k)}),
                                            textOf(k), "w"), "w");
      EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    }
    done = true;
  });
  // Each run starts at its own minute, so its packet has a name of its own.
  int runs = 0;
  while (runs < 20 && (!done || runs == 0)) {
    std::string start = "2026-12-22 14:" + std::string(runs < 10 ? "0" : "") +
                        std::to_string(runs) + ":27";
    RunResult r = box.Run({"-P" + box.Path("cfg")}, "cwd", start);
    // 2: no mail to export in this run.
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 2) << r.ExitCode << r.Console << r.Errors;
    ++runs;
  }
  writers.join();
  RunResult last = box.Run({"-P" + box.Path("cfg")}, "cwd", "2026-12-22 14:30:27");
  ASSERT_TRUE(last.ExitCode == 0 || last.ExitCode == 2) << last.Console << last.Errors;

  std::vector<std::pair<std::string, std::string>> packets;
  for (const std::string& n : box.List("out")) packets.emplace_back(n, box.Read("out/" + n));
  ASSERT_FALSE(packets.empty());
  Tosser cm(box, "cm", "2:250/99.0", {"CHECKPKTDEST"});
  ExpectCleanToss(cm.Toss(packets));
  std::map<std::string, int> seen;
  for (const auto& [num, s] : cm.Netmail()) {
    SCOPED_TRACE(s.Subj);
    int k = std::stoi(s.Subj.substr(1));
    ++seen[s.Subj];
    std::string body = textOf(k);
    for (char& c : body) c = c == '\n' ? '\r' : c;
    size_t via = s.Text.rfind("\r\x01Via ");
    ASSERT_NE(via, std::string::npos);
    // The whole text, its last line included, then the gateway's Via line.
    ASSERT_GE(via, body.size());
    EXPECT_TRUE(s.Text.compare(via - body.size(), body.size(), body) == 0)
        << "text of " << via << " bytes before the Via line, " << body.size() << " written";
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters));
  for (const auto& [subj, count] : seen) EXPECT_EQ(count, 1) << subj;
}

// Every refusal names what is wrong, ends with its exit code and leaves the
// folder as it was.
TEST(Nmpost, RefusalsWriteNothing) {
  Sandbox box;
  box.MakeDir("files");
  box.Write("files/real.txt", "x");
  box.Write("net/7.msg", "an old message");
  const std::string longName(36, 'n'), longSubject(72, 's');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"BadAddress", Common(box, {"-d", "2:250"}), 1,
       "the addressee's address \"2:250\" is no zone:net/node[.point]"},
      {"ShortAddressWithoutZone", Common(box, {"-o", "250/123"}), 1, "--zone"},
      {"ZoneNoNumber", Common(box, {"-z", "x"}), 1, "the zone \"x\""},
      {"NameTooLong", Common(box, {"-t", longName}), 1,
       "the addressee's name is longer than 35 characters"},
      {"UmlautNameTooLong", Common(box, {"-f", std::string(36 * 2, '\xC3').replace(1, 1, "")}), 1,
       "the sender's name"},
      {"SubjectTooLong", Common(box, {"-s", longSubject}), 1,
       "the subject is longer than 71 characters"},
      {"UnknownFlag", Common(box, {"-x", "KFS,BOGUS"}), 1, "unknown flag \"BOGUS\""},
      {"KfsWithoutAttach", Common(box, {"-x", "kfs"}), 1, "need a file attach"},
      {"MissingAttachment", Common(box, {"-a", box.Path("files/none.txt")}), 1,
       "files/none.txt cannot be read: No such file or directory"},
      {"AttachDirectory", Common(box, {"-a", box.Path("files")}), 1, "is not a plain file"},
      {"AttachWithSubject", Common(box, {"-a", box.Path("files/real.txt"), "-s", "x"}), 1,
       "takes no --subject"},
      {"MissingFolder", Common(box, {"-n", box.Path("nowhere")}), 3,
       "nowhere: No such file or directory"},
      {"UnknownOption", Common(box, {"--colour"}), 2, "unknown option --colour"},
      {"OptionWithoutValue", Common(box, {"-s"}), 2, "option -s needs a value"},
      {"StrayArgument", Common(box, {"extra"}), 2, "unexpected argument \"extra\""},
      {"MissingTo", {"-n", box.Path("net"), "-f", "a", "-o", "2:1/1", "-d", "2:1/2"}, 2,
       "option --to is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = Post(box, c.args, "text\n");
    EXPECT_EQ(r.ExitCode, c.code);
    EXPECT_EQ(r.Errors.rfind("nmpost: ", 0), 0u) << r.Errors;
    EXPECT_NE(r.Errors.find(c.says), std::string::npos) << r.Errors;
    EXPECT_EQ(r.Console, "");
    EXPECT_EQ(box.List("net"), std::vector<std::string>{"7.msg"});
  }
  // The same command line without its fault writes the next number.
  RunResult ok = Post(box, Common(box, {}), "text\n");
  EXPECT_EQ(ok.ExitCode, 0) << ok.Errors;
  EXPECT_EQ(box.List("net"), (std::vector<std::string>{"7.msg", "8.MSG"}));
}

TEST(Nmpost, HelpAndVersion) {
  Sandbox box;
  RunResult help = Post(box, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Console.rfind("Usage: nmpost -n DIR", 0), 0u) << help.Console;
  EXPECT_NE(help.Console.find("Exit codes:"), std::string::npos);
  RunResult version = Post(box, {"-V"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Console, "nmpost (NMGATE) 0.82\xE1\n");
}

}  // namespace
