// The `check`, `shapes` and `skip` subcommands of suite-harness, the ones a
// conformance test runs on one staged binary: its cases, symbols and shapes
// checked (or its shapes alone), or its skip recorded; check and skip leave
// the result file the closing table is made from. The command line's table
// (app/) holds their rows.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

#include "runner.h"

namespace suite {

// One staged binary: --target, --deliverable and --variant name it.
struct BinaryArgs {
  std::string target, deliverable, variant;
  unsigned jobs = 0;  // cases run at once (0: one per core)
  RunnerChoice runner;  // check
  std::string reason;   // skip
};

void add_check_options(CLI::App& sub, BinaryArgs& args);
void add_shapes_options(CLI::App& sub, BinaryArgs& args);
void add_skip_options(CLI::App& sub, BinaryArgs& args);

// 0 when the binary is all its build declares, else 1.
int run_check(const std::filesystem::path& config_file, const BinaryArgs& args);
// 0 when every declared shape holds (or is narrowed), else 1.
int run_shapes(const std::filesystem::path& config_file, const BinaryArgs& args);
// CTest's skip status.
int run_skip(const std::filesystem::path& config_file, const BinaryArgs& args);

}  // namespace suite
