/*
 * Binds the command line to a SessionArgs, then applies the parsed verb to the target looked up in
 * the configuration.
 */
#include "session_command.h"

#include "emulator_session.h"
#include "suite_config.h"

namespace suite {

// The options hold references into `args`, so it must outlive the parse.
void add_session_options(CLI::App& sub, SessionArgs& args) {
  sub.add_option("--target", args.target)->required();
  sub.add_option("verb", args.verb, "start, ensure or stop")
      ->required()
      ->check(CLI::IsMember({"start", "ensure", "stop"}));
}

int run_session(const std::filesystem::path& config_file, const SessionArgs& args) {
  run_emulator_session(load_config(config_file).target(args.target), args.verb);
  return 0;
}

}  // namespace suite
