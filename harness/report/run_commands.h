// The subcommands of suite-harness about a test run as a whole: `report`
// (its closing table, and its page when asked), `begin-run` and `end-run`
// (its record) and `shard` (one machine's part of its tests). The command
// line's table (app/) holds their rows.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct ReportArgs {
  std::filesystem::path junit, html, results_dir, artifacts_dir;
  std::vector<std::filesystem::path> merge;  // runs' results directories
};

// begin-run and end-run.
struct RunRecordArgs {
  std::filesystem::path results_dir;
  double build_seconds = -1;  // not timed
  std::string shard;          // K/N
  bool full_run = false;      // a full run (./suite test --all)
};

struct ShardArgs {
  std::filesystem::path tests;  // ctest's list of tests
  std::string shard;            // K/N
};

void add_report_options(CLI::App& sub, ReportArgs& args);
void add_begin_run_options(CLI::App& sub, RunRecordArgs& args);
void add_end_run_options(CLI::App& sub, RunRecordArgs& args);
void add_shard_options(CLI::App& sub, ShardArgs& args);

// 0 when no test of the run failed, else 1.
int run_report(const std::filesystem::path& config_file, const ReportArgs& args);
// Prints the new run's id (for SUITE_RUN).
int run_begin_run(const std::filesystem::path& config_file, const RunRecordArgs& args);
int run_end_run(const std::filesystem::path& config_file, const RunRecordArgs& args);
// Prints the numbers of one shard's tests, for `ctest -I 0,0,0,<numbers>`;
// its groups on standard error.
int run_shard(const std::filesystem::path& config_file, const ShardArgs& args);

}  // namespace suite
