// The `compile` and `roundtrip` subcommands of suite-harness: their options
// and what each does with them, kept beside the code they run so that the
// program's main only registers and dispatches them.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

namespace suite {

struct RoundtripCommands;

// Adds both subcommands to `app`; `config_file` is the program's --config
// value, which they read.
std::shared_ptr<RoundtripCommands> add_roundtrip_commands(CLI::App& app, std::filesystem::path& config_file);

// Runs the one that was parsed and returns its exit status, or -1 when
// neither was. Errors propagate as exceptions, as the other commands' do;
// a usage error (a decompiler that cannot be started) returns 2 itself.
int run_roundtrip_commands(const RoundtripCommands& commands);

}  // namespace suite
