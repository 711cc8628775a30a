// The `stage` subcommand of suite-harness: a target's built binaries copied
// to test/<target> with their manifests, then their truth files and the
// read-ahead of what a test run's checks read. It stands in app/ because it
// needs both staging and the truth files (binary/, truth/) and the checks'
// second reader of symbols (check/). The command line's table holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <vector>

namespace suite {

struct StageArgs {
  std::vector<std::filesystem::path> plans;  // one per build variant
};

void add_stage_options(CLI::App& sub, StageArgs& args);

// Takes no configuration: each stage plan names all it needs.
int run_stage(const std::filesystem::path& config_file, const StageArgs& args);

}  // namespace suite
