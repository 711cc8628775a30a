/*
 * Makes --target a required option and turns the problem count from check_target_truth into an
 * exit status: 0 for none, else 1.
 */
#include "truth_command.h"

#include <iostream>

#include "suite_config.h"
#include "truth_target.h"

namespace suite {

void add_truth_options(CLI::App& sub, TruthArgs& args) { sub.add_option("--target", args.target)->required(); }

int run_truth(const std::filesystem::path& config_file, const TruthArgs& args) {
  SuiteConfig config = load_config(config_file);
  return check_target_truth(config.target(args.target), std::cout) == 0 ? 0 : 1;
}

}  // namespace suite
