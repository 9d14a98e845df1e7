// NMGATE's entry point: runs the gateway and turns its way out into the
// exit code; fatal errors go to the error report here.
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "log/log.h"
#include "main/driver.h"
#include "main/exithandler.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed console write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  RunOptions opts;
  opts.DefaultPath = ProgramDirectory(OwnExecutablePath(argc > 0 ? argv[0] : nullptr));
  int code;
  try {
    try {
      code = RunGateway(opts, args);
    } catch (const std::bad_alloc&) {
      Fatal(203);
    }
  } catch (const RunStop& stop) {
    code = stop.Code;
  } catch (const FatalError& e) {
    code = MyExit(e, opts.DefaultPath);
  }
  CloseLog();
  try {
    ConsoleFlush();
  } catch (const FatalError& e) {
    return e.Code == 0 || e.Code == 2 ? 102 : e.Code;  // never read as success
  }
  return code;
}
