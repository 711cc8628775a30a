// suite-harness: stages binaries, runs case tables against them and reports.
// `./suite` calls it; CTest calls `check` once per (target, deliverable) and
// once per (target, variant, deliverable). The command line is app/.
#include <csignal>

#include "command_line.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input must not kill the harness
  return suite::run_command_line(argc, argv);
}
