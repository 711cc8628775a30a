/*
 * Binds the options of `score` to a ScoreArgs, then loads the suite, scores the answers and
 * reports the result.
 */
#include "score_command.h"

#include <iostream>

#include "score_report.h"
#include "truth_file.h"
#include "score_run.h"
#include "suite_config.h"

namespace suite {

// CLI11 keeps references to the fields and fills them while parsing, so args must outlive the
// parse.
void add_score_options(CLI::App& sub, ScoreArgs& args) {
  sub.add_option("target", args.target, "the target whose binaries were answered, or all")->required();
  sub.add_option("answers", args.input,
                 "a tool's answer for one binary, or a directory of answers (with all: one directory per target)")
      ->required();
  sub.add_option("--variant", args.variant, "score against a build variant's binaries (default: the primary build)");
  sub.add_option("--origin", args.origins,
                 "count only the functions of these origins: " + truth_origins_text() + " (default: all)")
      ->delimiter(',');
  sub.add_option("--json", args.json, "also write the scores as JSON to this file");
}

int run_score(const std::filesystem::path& config_file, const ScoreArgs& args) {
  SuiteConfig config = load_config(config_file);
  // Repeated origins collapse in the set; with none given it is empty, which counts every
  // function.
  OriginFilter filter{{args.origins.begin(), args.origins.end()}};
  ScoreRun run = score_answers(config, args.target, args.input, args.variant, filter);
  print_score(std::cout, run);
  if (!args.json.empty()) write_score_json(run, args.json);
  return 0;
}

}  // namespace suite
