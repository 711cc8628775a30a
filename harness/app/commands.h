// The subcommands of suite-harness, one row each: its name and summary,
// the options it takes and the handler that carries it out.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "exit_status.h"
#include "roundtrip_commands.h"
#include "runner.h"
#include "score_command.h"

namespace suite {

// A wrong word on the command line found only once a command runs.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every option any subcommand takes, filled in by the parse.
struct Options {
  std::filesystem::path config_file;
  std::string target, deliverable, variant, reason, verb;
  unsigned jobs = 0;
  std::vector<std::filesystem::path> plans;
  // verify
  std::vector<std::string> paths;
  bool verbose = false;
  std::vector<std::string> skip_labels;
  std::filesystem::path json, junit;
  std::filesystem::path expect, baseline;  // a user's expectation file; an earlier run's JSON
  // check, verify and run: the words that replace the target's emulator, and their version
  RunnerChoice runner;
  bool sandbox = false;  // verify --sandbox
  // report
  std::filesystem::path html, results_dir, artifacts_dir;
  std::vector<std::filesystem::path> merge;  // report --merge: runs' results directories
  // begin-run and shard
  double build_seconds = -1;  // not timed
  std::string shard;          // K/N
  bool full_run = false;      // begin-run: a full run (./suite test --all)
  std::filesystem::path tests;  // ctest's list of tests
  // run: every word after the deliverable
  std::vector<std::string> args;
  // compile and roundtrip
  RoundtripArgs roundtrip;
  // build-variant
  std::filesystem::path variant_file;
  // score
  ScoreArgs score;
};

struct Command {
  const char* name;
  const char* about;
  void (*add_options)(CLI::App& sub, Options& options);  // nullptr: none
  int (*run)(Options& options);
};

const std::vector<Command>& commands();

// `run --config FILE [--runner 'WORDS'] TARGET[/VARIANT] DELIVERABLE
// [ARGS...]`: replaces this process with the staged program, under the
// runner when one is given (returns only by throwing).
int exec_program(const std::filesystem::path& config_file, const RunnerChoice& runner, const std::string& where,
                 const std::string& deliverable, const std::vector<std::string>& args);

}  // namespace suite
