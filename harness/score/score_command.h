// The `score` subcommand of suite-harness: its options and what it does
// with them; the command line's table (app/) holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct ScoreArgs {
  std::string target;          // a target, or "all"
  std::filesystem::path input;  // an answer file, or a directory of them
  std::string variant;         // "": the primary builds
  std::vector<std::string> origins;
  std::filesystem::path json;
};

void add_score_options(CLI::App& sub, ScoreArgs& args);

// Prints the scores (and writes them as JSON when asked); returns 0.
// Errors propagate as exceptions, as the other commands' do.
int run_score(const std::filesystem::path& config_file, const ScoreArgs& args);

}  // namespace suite
