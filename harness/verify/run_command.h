// The `run` subcommand of suite-harness: one staged program started under
// its target's emulator (or the user's runner), in place of this process;
// the command line's table (app/) holds its row.
//
//   run --config FILE [--runner 'WORDS'] [--runner-version TEXT] TARGET[/VARIANT] DELIVERABLE [ARGS...]
//
// Every word from TARGET on is the program's command line: ARGS may begin
// with dashes ("--help" and "--" included) and reach the program untouched.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "runner.h"

namespace suite {

struct RunArgs {
  RunnerChoice runner;
  CLI::App* sub = nullptr;  // the words after the options: TARGET[/VARIANT] DELIVERABLE [ARGS...]
};

void add_run_options(CLI::App& sub, RunArgs& args);

// Replaces this process with the staged program (returns only by throwing).
int run_program(const std::filesystem::path& config_file, const RunArgs& args);

}  // namespace suite
