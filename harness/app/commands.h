// The subcommands of suite-harness, one row each: its name and summary,
// the options it takes and the handler that carries it out.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "roundtrip_commands.h"

namespace suite {

constexpr int kSkipStatus = 77;  // CTest's SKIP_RETURN_CODE for these tests
constexpr int kUsageStatus = 2;  // a command line or setup that cannot be carried out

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
  bool sandbox = false;  // verify --sandbox
  // report
  std::filesystem::path html, results_dir, artifacts_dir;
  // run: every word after the deliverable
  std::vector<std::string> args;
  // compile and roundtrip
  RoundtripArgs roundtrip;
};

struct Command {
  const char* name;
  const char* about;
  void (*add_options)(CLI::App& sub, Options& options);  // nullptr: none
  int (*run)(Options& options);
};

const std::vector<Command>& commands();

// `run --config FILE TARGET[/VARIANT] DELIVERABLE [ARGS...]`: replaces this
// process with the staged program (returns only by throwing).
int exec_program(const std::filesystem::path& config_file, const std::string& where, const std::string& deliverable,
                 const std::vector<std::string>& args);

}  // namespace suite
