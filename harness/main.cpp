// suite-harness: stages binaries, runs case tables against them and reports.
// `./suite` calls it; CTest calls `check` once per (target, deliverable) and
// once per (target, variant, deliverable). The command line is app/.
#include <csignal>
#include <iostream>

#include "command_line.h"
#include "job_count.h"
#include "open_files_limit.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input must not kill the harness
  // Every program a check runs inherits the limit on open files.
  if (const auto line = suite::raise_open_files_limit(suite::job_count()); !line.empty()) std::cerr << line << "\n";
  return suite::run_command_line(argc, argv);
}
