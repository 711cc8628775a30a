// The options of the commands that run programs (check, verify and run):
// the words that replace the target's emulator, and their version.
#pragma once

#include <CLI/CLI.hpp>

#include "runner.h"

namespace suite {

void add_runner_options(CLI::App& sub, RunnerChoice& runner);

}  // namespace suite
