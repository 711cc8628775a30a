// The `compile` and `roundtrip` subcommands of suite-harness: their options
// and what each does with them, kept beside the code they run; the command
// line's table (app/) holds a row for each that calls these.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "roundtrip.h"

namespace suite {

// What `compile` and `roundtrip` take besides the suite's configuration.
struct RoundtripArgs {
  std::string target;
  // compile
  std::vector<std::filesystem::path> sources;
  std::filesystem::path out;
  std::string like;
  // roundtrip
  RoundtripOptions options;
  std::string decompiler_line;
  double decompiler_timeout = 600;
  bool primary = false;
  bool no_sandbox = false;
  std::filesystem::path json;
};

void add_compile_options(CLI::App& sub, RoundtripArgs& args);
void add_roundtrip_options(CLI::App& sub, RoundtripArgs& args);

// Each returns the command's exit status. Errors propagate as exceptions,
// as the other commands' do; a usage error (a decompiler that cannot be
// started) returns 2 itself.
int run_compile(const std::filesystem::path& config_file, const RoundtripArgs& args);
int run_roundtrip(const std::filesystem::path& config_file, const RoundtripArgs& args);

}  // namespace suite
