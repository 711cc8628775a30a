#include "check_commands.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "check.h"
#include "check_result.h"
#include "check_text.h"
#include "exit_status.h"
#include "labels.h"
#include "program_rights.h"
#include "result_file.h"
#include "runner_options.h"
#include "suite_config.h"
#include "test_run.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

void add_binary_options(CLI::App& sub, BinaryArgs& args) {
  sub.add_option("--target", args.target)->required();
  sub.add_option("--deliverable", args.deliverable)->required();
  sub.add_option("-j,--jobs", args.jobs, "cases run at once (0: one per core)");
  sub.add_option("--variant", args.variant, "the build variant (test/variants; default: the primary build)");
}

// The staged binary that check and shapes read, with the objects it is of;
// an unknown target, deliverable or variant is refused with the known ones.
CheckRequest staged_request(const SuiteConfig& config, const BinaryArgs& args) {
  const TargetInfo& target = config.target(args.target);
  const Variant* variant = args.variant.empty() ? nullptr : &config.variant(args.variant);
  return CheckRequest{config, target, config.deliverable(args.deliverable), variant,
                      target.staged_binary(args.deliverable, args.variant), true, args.jobs, {}, {}};
}

// Where a test run's checks remember their runners' versions: in the run's
// results, so that each runner is asked once per run, not once per check.
fs::path runner_memo(const SuiteConfig& config) { return config.results_dir / "runners"; }

// The result file's summary of a check: its case counts, then what else was wrong.
std::string check_summary(const BinaryArgs& args, const CheckOutcome& outcome) {
  std::string summary = counts_text(outcome.passed, outcome.failed, outcome.skipped);
  if (!outcome.symbol_problems.empty()) summary += "; symbols or binary rules wrong";
  if (!outcome.call_problems.empty()) summary += "; call graph wrong";
  if (!outcome.variant_problems.empty()) summary += "; not a proper " + args.variant + " binary";
  if (!outcome.shapes_hold()) summary += "; shapes wrong";
  return summary;
}

}  // namespace

void add_check_options(CLI::App& sub, BinaryArgs& args) {
  add_binary_options(sub, args);
  add_runner_options(sub, args.runner);
}

void add_shapes_options(CLI::App& sub, BinaryArgs& args) { add_binary_options(sub, args); }

void add_skip_options(CLI::App& sub, BinaryArgs& args) {
  add_binary_options(sub, args);
  sub.add_option("--reason", args.reason)->required();
}

int run_check(const fs::path& config_file, const BinaryArgs& args) {
  SuiteConfig config = load_config(config_file);
  const Runner runner = use_runner(config, args.target, args.runner, true, runner_memo(config));
  if (sandboxed())  // a sandboxed test run on a machine that cannot make the sandbox stops
    if (auto why = cannot_sandbox(config.target(args.target)); !why.empty()) throw std::runtime_error(why);
  CheckRequest request = staged_request(config, args);
  request.quick_run = !in_full_run();
  CheckOutcome outcome = check_deliverable(request);
  print_outcome(std::cout, request, outcome, false);
  const ResultStatus status = outcome.ok() ? ResultStatus::pass : ResultStatus::fail;
  write_result(config, run_of_this_check(config.results_dir, std::cerr), args.target, args.variant, args.deliverable,
               std::string(status.name()), check_summary(args, outcome), runner, &outcome);
  return outcome.ok() ? 0 : 1;
}

int run_shapes(const fs::path& config_file, const BinaryArgs& args) {
  SuiteConfig config = load_config(config_file);
  auto results = check_declared_shapes(staged_request(config, args));
  const std::string where = run_label(args.target, args.variant, args.deliverable);
  print_shapes(std::cout, where, results);
  bool ok = std::none_of(results.begin(), results.end(),
                         [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
  std::cout << where << ": " << results.size() << " shapes declared, " << (ok ? "all as declared" : "some WRONG")
            << "\n";
  return ok ? 0 : 1;
}

int run_skip(const fs::path& config_file, const BinaryArgs& args) {
  std::cout << run_label(args.target, args.variant, args.deliverable) << ": skipped: " << args.reason << "\n";
  const SuiteConfig config = load_config(config_file);
  write_result(config, run_of_this_check(config.results_dir, std::cerr), args.target, args.variant, args.deliverable,
               std::string(ResultStatus(ResultStatus::skipped).name()), args.reason,
               declared_runner(config.target(args.target), runner_memo(config)));
  return kSkipStatus;
}

}  // namespace suite
