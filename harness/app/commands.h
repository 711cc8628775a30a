// The subcommands of suite-harness, one row each: its name and summary,
// whether it takes the suite's configuration (--config), and its part's
// options and handler. Each part exports its command's options (an args
// struct and add_<command>_options) and handler (run_<command>); the parse,
// --config, the read cache and the exit status of a usage error (2) are the
// table's, for every command.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace suite {

// A command's handler, bound to its parsed options: it is given the
// configuration's file and returns the exit status.
using BoundCommand = std::function<int(const std::filesystem::path& config_file)>;

// Whether a command takes --config, and where its help lists it.
enum class ConfigOption { none, first, last };

struct Command {
  const char* name;
  const char* about;
  ConfigOption config;
  BoundCommand (*bind)(CLI::App& sub);  // adds the options; runs the handler on what they parse into
};

// A row's `bind` for a part's command: its options struct, the function
// that adds its options, and its handler.
template <class Args, void (*add_options)(CLI::App&, Args&), int (*run)(const std::filesystem::path&, const Args&)>
BoundCommand bind(CLI::App& sub) {
  auto args = std::make_shared<Args>();
  add_options(sub, *args);
  return [args](const std::filesystem::path& config_file) { return run(config_file, *args); };
}

const std::vector<Command>& commands();

}  // namespace suite
