#include "run_command.h"

#include <cstdlib>
#include <stdexcept>

#include "binary_format.h"
#include "emulator_session.h"
#include "exit_status.h"
#include "labels.h"
#include "program_rights.h"
#include "runner_options.h"
#include "suite_config.h"

namespace suite {

namespace fs = std::filesystem;

void add_run_options(CLI::App& sub, RunArgs& args) {
  add_runner_options(sub, args.runner);
  // The first word that is not one of the options above ends them: it and
  // every word after it are kept as they are, for the program.
  sub.prefix_command();
  args.sub = &sub;
}

namespace {

[[noreturn]] void exec_program(const fs::path& config_file, const RunnerChoice& runner, const std::string& where,
                  const std::string& deliverable, const std::vector<std::string>& args) {
  SuiteConfig config = load_config(config_file);
  config.deliverable(deliverable);  // an unknown name is refused with the known ones
  const auto [target, variant] = parse_build_label(where);
  use_runner(config, target, runner, false);  // nothing is recorded, so its version is not asked
  const TargetInfo& info = config.target(target);
  if (!variant.empty()) config.variant(variant);
  fs::path binary = info.staged_binary(deliverable, variant);
  if (!fs::is_regular_file(binary))
    throw std::runtime_error(binary.string() + " is not staged: run ./suite build" +
                             (info.missing.empty() ? "" : " (this target cannot be built here: " + info.missing + ")"));
  if (auto why = info.cannot_pass(binary.string(), args); !why.empty()) throw std::runtime_error(why);
  // A staged binary always has a manifest beside it, so the format is known;
  // a file put there by hand for another CPU is named as such, not started.
  if (FormatCheck format = check_format(binary, info); format.result == FormatCheck::Result::differs)
    throw std::runtime_error(format.message);
  if (sandboxed())
    if (auto why = cannot_sandbox(info); !why.empty()) throw std::runtime_error(why);
  if (!info.not_run.empty())  // cleared where a runner of the user's own is given
    throw std::runtime_error(target + " runs no program under its emulator: " + info.not_run +
                             " (give a runner of your own with --runner)");
  if (runner.line.empty()) run_emulator_session(info, "ensure");
  for (const auto& [name, value] : info.environment()) ::setenv(name.c_str(), value.c_str(), 1);
  exec_as_program(info.command(binary.string(), args));
}

}  // namespace

int run_program(const fs::path& config_file, const RunArgs& args) {
  const std::vector<std::string> words = args.sub->remaining();
  if (words.size() < 2) throw UsageError("run takes TARGET[/VARIANT] DELIVERABLE [ARGS...]");
  exec_program(config_file, args.runner, words[0], words[1], std::vector<std::string>(words.begin() + 2, words.end()));
}

}  // namespace suite
