#include "command_line.h"

#include <filesystem>
#include <iostream>

#include "commands.h"
#include "read_cache.h"
#include "suite_config.h"

namespace suite {

int run_command_line(int argc, char** argv) {
  // `run --config FILE [--runner 'WORDS'] [--runner-version TEXT] TARGET
  // DELIVERABLE [ARGS...]`: every word after the deliverable belongs to the
  // program, "--help" and "--" included, so this form is taken apart by
  // position rather than by the option parser.
  if (argc >= 4 && std::string(argv[1]) == "run" && std::string(argv[2]) == "--config") {
    RunnerChoice runner;
    int at = 4;
    for (; at < argc; ++at) {
      const std::string word = argv[at];
      std::string* into = word.starts_with("--runner-version") ? &runner.version
                          : word.starts_with("--runner")       ? &runner.line
                                                               : nullptr;
      if (!into) break;
      const std::string name = word.starts_with("--runner-version") ? "--runner-version" : "--runner";
      if (word.size() > name.size() && word[name.size()] == '=') *into = word.substr(name.size() + 1);
      else if (word == name && at + 1 < argc) *into = argv[++at];
      else break;
    }
    if (argc - at >= 2) {
      try {
        return exec_program(argv[3], runner, argv[at], argv[at + 1],
                            std::vector<std::string>(argv + at + 2, argv + argc));
      } catch (const std::exception& e) {
        std::cerr << "suite-harness: " << e.what() << "\n";
        return kUsageStatus;
      }
    }
  }
  CLI::App app{"suite-harness: stage, run and check the suite's sample programs"};
  app.require_subcommand(1);
  Options options;
  options.config_file = default_config_path(".");
  std::vector<std::pair<CLI::App*, const Command*>> subcommands;
  for (const auto& command : commands()) {
    CLI::App* sub = app.add_subcommand(command.name, command.about);
    if (command.add_options) command.add_options(*sub, options);
    subcommands.emplace_back(sub, &command);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageStatus;
  }
  try {
    // Every command that reads the build's binaries shares the build's
    // cache of what the tools print about them (staging sets it from its
    // stage plan instead).
    if (options.plans.empty() && std::filesystem::is_regular_file(options.config_file))
      use_read_cache(load_config(options.config_file).read_cache);
    for (const auto& [sub, command] : subcommands)
      if (*sub) return command->run(options);
  } catch (const std::exception& e) {  // a UsageError too: both exit with the usage status
    std::cerr << "suite-harness: " << e.what() << "\n";
    return kUsageStatus;
  }
  return kUsageStatus;
}

}  // namespace suite
