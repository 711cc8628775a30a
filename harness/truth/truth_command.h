// The `truth` subcommand of suite-harness: every ground-truth file of a
// target checked against the symbol table, .eh_frame, the disassembly and
// llvm-dwarfdump (check_target_truth). The command line's table (app/)
// holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace suite {

struct TruthArgs {
  std::string target;
};

void add_truth_options(CLI::App& sub, TruthArgs& args);

// 0 when every file holds, else 1.
int run_truth(const std::filesystem::path& config_file, const TruthArgs& args);

}  // namespace suite
