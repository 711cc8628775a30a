#include "command_line.h"

#include <filesystem>
#include <iostream>

#include "commands.h"
#include "exit_status.h"
#include "read_cache.h"
#include "suite_config.h"

namespace suite {

int run_command_line(int argc, char** argv) {
  CLI::App app{"suite-harness: stage, run and check the suite's sample programs"};
  app.require_subcommand(1);
  std::filesystem::path config_file = default_config_path(".");
  struct Parsed {
    CLI::App* sub;
    const Command* command;
    BoundCommand run;
  };
  std::vector<Parsed> subcommands;
  for (const auto& command : commands()) {
    CLI::App* sub = app.add_subcommand(command.name, command.about);
    auto add_config = [&] {
      sub->add_option("--config", config_file, "the suite's configuration, written by the host configure")
          ->capture_default_str();
    };
    if (command.config == ConfigOption::first) add_config();
    BoundCommand run = command.bind(*sub);
    if (command.config == ConfigOption::last) add_config();
    subcommands.push_back({sub, &command, std::move(run)});
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageStatus;
  }
  try {
    for (const auto& [sub, command, run] : subcommands) {
      if (!*sub) continue;
      // Every command that reads the build's binaries shares the build's
      // cache of what the tools print about them (staging sets it from its
      // stage plan instead).
      if (command->config != ConfigOption::none && std::filesystem::is_regular_file(config_file))
        use_read_cache(load_config(config_file).read_cache);
      return run(config_file);
    }
  } catch (const std::exception& e) {  // a UsageError too: both exit with the usage status
    std::cerr << "suite-harness: " << e.what() << "\n";
    return kUsageStatus;
  }
  return kUsageStatus;
}

}  // namespace suite
