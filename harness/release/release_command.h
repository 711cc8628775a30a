// The `release` subcommand of suite-harness: its options and what it does
// with them; the command line's table (app/) holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct ReleaseArgs {
  std::filesystem::path out;          // "": build/release under the checkout
  std::vector<std::string> targets;   // empty: every staged target
  std::filesystem::path compare;      // another release to compare with ("": write one)
};

void add_release_options(CLI::App& sub, ReleaseArgs& args);

// Writes the release (or compares it with another); returns 0, or 2 for a
// --compare that names no release. Errors propagate as exceptions.
int run_release(const std::filesystem::path& config_file, const ReleaseArgs& args);

}  // namespace suite
