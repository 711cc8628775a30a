// The `session` subcommand of suite-harness: a target's emulator prepared
// for many runs (start, ensure) or ended (stop); the command line's table
// (app/) holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace suite {

struct SessionArgs {
  std::string target;
  std::string verb;  // start, ensure or stop
};

void add_session_options(CLI::App& sub, SessionArgs& args);

int run_session(const std::filesystem::path& config_file, const SessionArgs& args);

}  // namespace suite
