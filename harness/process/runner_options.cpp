#include "runner_options.h"

namespace suite {

void add_runner_options(CLI::App& sub, RunnerChoice& runner) {
  sub.add_option("--runner", runner.line,
                 "run the programs under these words instead of the target's emulator ({sysroot} and {triple} "
                 "stand for the target's values)");
  sub.add_option("--runner-version", runner.version,
                 "the runner's version as results record it (default: the first line of its --version)");
}

}  // namespace suite
