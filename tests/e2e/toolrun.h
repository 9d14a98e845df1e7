// Starting the built tools beside nmgate (nmpost, pktdump) in a sandbox:
// standard input from a text, standard output and error into files, more
// than one at a time when asked.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "harness.h"

extern char** environ;

// The path of a tool built in the directory of nmgate.
inline std::string ToolBinary(const std::string& name) {
  std::string gate = NmgateBinary();
  size_t slash = gate.rfind('/');
  return (slash == std::string::npos ? std::string(".") : gate.substr(0, slash)) + "/" + name;
}

// Starts the tool with the arguments and the text on standard input; its
// output goes to files named after tag in the sandbox.  Entries of env
// ("NAME=value") are added to the environment.  The process id, or -1 when
// it cannot be started.
inline pid_t StartTool(const Sandbox& box, const std::string& tool,
                       const std::vector<std::string>& args, const std::string& text,
                       const std::string& tag, std::vector<std::string> env = {}) {
  box.Write(tag + ".in", text);
  std::vector<std::string> all = {ToolBinary(tool)};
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
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
  return rc == 0 ? pid : -1;
}

// Waits for a started tool: its exit code (-1 when it did not exit) and
// what it wrote.
inline RunResult WaitTool(const Sandbox& box, pid_t pid, const std::string& tag) {
  RunResult r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.ExitCode = WEXITSTATUS(status);
  r.Console = box.Read(tag + ".out");
  r.Errors = box.Read(tag + ".err");
  return r;
}

// Runs a tool to its end.
inline RunResult RunTool(const Sandbox& box, const std::string& tool,
                         const std::vector<std::string>& args, const std::string& text = "") {
  return WaitTool(box, StartTool(box, tool, args, text, tool), tool);
}
