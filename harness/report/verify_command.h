// The `verify` subcommand of suite-harness: a deliverable's cases run
// against any binary for a target, every binary in a directory, or the
// target's staged corpus, with its console text and, when asked, its JSON
// and JUnit. The command line's table (app/) holds its row.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "runner.h"
#include "suite_config.h"

namespace suite {

struct VerifyArgs {
  std::string target;
  std::vector<std::string> paths;  // DELIVERABLE BINARY, DIR, or nothing: the staged corpus
  std::string variant;             // with no paths: the staged build (a variant, or all)
  RunnerChoice runner;
  std::filesystem::path expect, baseline;  // a user's expectation file; an earlier run's JSON
  unsigned jobs = 0;
  bool verbose = false;
  std::vector<std::string> skip_labels;
  std::filesystem::path json, junit;
  bool sandbox = false;
};

void add_verify_options(CLI::App& sub, VerifyArgs& args);

// verify_exit_status of the run.
int run_verify(const std::filesystem::path& config_file, const VerifyArgs& args);

// The same on a configuration already read (the release's checker fits it
// to the machine it runs on first).
int run_verify(SuiteConfig config, const VerifyArgs& args);

}  // namespace suite
