#include "verify_command.h"

#include <iostream>
#include <optional>

#include "binary_format.h"
#include "check.h"
#include "check_text.h"
#include "emulator_session.h"
#include "exit_status.h"
#include "expectations.h"
#include "job_count.h"
#include "labels.h"
#include "manifest.h"
#include "program_rights.h"
#include "runner_options.h"
#include "suite_config.h"
#include "supervisor_pool.h"
#include "verify_dir.h"
#include "verify_json.h"
#include "verify_junit.h"
#include "verify_run.h"
#include "verify_text.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// Why binaries for this target cannot have their format checked, or "".
std::string check_format_note(const TargetInfo& info) {
  if (staged_format(info)) return "";
  return "the format of " + info.target + " binaries is not known (" + Manifest::path_in(info.stage_dir).string() +
         " is missing: ./suite build writes it), so it is not checked";
}

// `verify TARGET DELIVERABLE BINARY`.
void verify_one(const SuiteConfig& config, const TargetInfo& target, const VerifyArgs& a,
                const Expectations* expectations, VerifyRun& run) {
  const Deliverable& deliverable = config.deliverable(a.paths[0]);  // an unknown name is refused with the known ones
  const fs::path binary = a.paths[1];
  if (!fs::is_regular_file(binary)) throw UsageError(binary.string() + " is not a file");
  BinaryVerdict v = verify_binary(config, target, deliverable, binary, a.jobs, a.skip_labels, std::nullopt, nullptr,
                                  expectations);
  if (v.result == BinaryVerdict::Result::error)
    std::cout << "ERROR   " << run_label(target.target, "", deliverable.name) << ": " << v.error << "\n";
  else
    print_outcome(std::cout, CheckRequest{config, target, deliverable, nullptr, binary, false, 0, {}, {}}, v.outcome,
                  a.verbose);
  run.verdicts.push_back(std::move(v));
}

// Verifies what `scan` found with a line per binary as it finishes, and
// keeps what it ignored and missed.
void verify_found(const SuiteConfig& config, const TargetInfo& target, const VerifyArgs& a, DirectoryScan scan,
                  const Expectations* expectations, VerifyRun& run) {
  const auto& found = scan.binaries;
  const unsigned jobs = job_count(a.jobs);
  std::cout << "verify " << target.target << " " << run.directory.string()
            << (run.staged.empty() ? "" : " (staged: " + run.staged + ")") << ": " << found.size()
            << " binaries, up to " << jobs << " programs at once, under " << runner_text(run.runner) << "\n";
  size_t finished = 0;
  run.verdicts = verify_all(
      config, target, found, jobs, a.skip_labels,
      [&](const BinaryVerdict& v) {
        std::cout << "[" << ++finished << "/" << found.size() << "] " << verdict_line(v) << std::endl;
      },
      expectations);
  run.ignored = std::move(scan.ignored);
  run.missing = std::move(scan.missing);
}

// `verify TARGET DIR`.
void verify_directory(const SuiteConfig& config, const TargetInfo& target, const VerifyArgs& a,
                      const Expectations* expectations, VerifyRun& run) {
  run.directory = a.paths[0];
  if (!fs::is_directory(run.directory))
    throw UsageError(a.paths[0] + " is not a directory (one binary: verify TARGET DELIVERABLE BINARY)");
  verify_found(config, target, a, scan_directory(config, target, run.directory), expectations, run);
}

// `verify TARGET [--variant V|all]`: the target's staged corpus.
void verify_staged(const SuiteConfig& config, const TargetInfo& target, const VerifyArgs& a,
                   const Expectations* expectations, VerifyRun& run) {
  DirectoryScan scan = scan_staged(config, target, a.variant);
  run.directory = target.stage_dir;
  run.staged = a.variant.empty() ? "primary" : a.variant;
  verify_found(config, target, a, std::move(scan), expectations, run);
}

// The sandboxes, the emulator's session and the format's note, before any
// program runs.
void prepare_to_run(const TargetInfo& target, const VerifyArgs& a) {
  if (a.sandbox) set_sandboxed(true);
  if (sandboxed()) {
    if (auto why = cannot_sandbox(target); !why.empty()) throw UsageError(why);
    // The probe's sandbox serves one worker; the others' are made side by
    // side while the case tables load, not at each worker's first case.
    // (Made beside the probe's, they would hold it up: sandboxes started
    // together come up together.)
    start_sandboxes(job_count(a.jobs));
  }
  // The declared emulator's session (wine's server); a runner of the user's is on its own.
  if (a.runner.line.empty()) run_emulator_session(target, "ensure");
  if (auto format = check_format_note(target); !format.empty()) std::cerr << "note: " << format << "\n";
}

}  // namespace

void add_verify_options(CLI::App& sub, VerifyArgs& a) {
  sub.add_option("target", a.target)->required();
  sub.add_option("paths", a.paths,
                 "DELIVERABLE BINARY (one binary), DIR (every deliverable in it), or nothing: the target's staged "
                 "binaries")
      ->expected(0, 2);
  sub.add_option("--variant", a.variant,
                 "with no file or directory: the staged build to verify (a variant's name, or all; default: the "
                 "primary build)");
  add_runner_options(sub, a.runner);
  sub.add_option("--expect", a.expect, "the user's expectation file: known failures, skips and flaky cases");
  sub.add_option("--baseline", a.baseline,
                 "an earlier run's --json: report newly failing and newly passing cases, and fail only on new "
                 "failures");
  sub.add_option("-j,--jobs", a.jobs, "programs run at once in all (0: one per core)");
  sub.add_flag("-v,--verbose", a.verbose, "list passing cases too");
  sub.add_option("--skip-label", a.skip_labels, "leave out the cases with this label (e.g. slow)");
  sub.add_option("--json", a.json, "also write the verdicts as JSON to this file");
  sub.add_option("--junit", a.junit, "also write the verdicts as JUnit XML to this file");
  sub.add_flag("--sandbox", a.sandbox, "run each program in a sandbox (bubblewrap): see docs/what-a-program-may-do.md");
}

int run_verify(const fs::path& config_file, const VerifyArgs& a) { return run_verify(load_config(config_file), a); }

int run_verify(SuiteConfig config, const VerifyArgs& a) {
  // A runner that cannot start is one error before anything runs.
  const Runner runner = use_runner(config, a.target, a.runner);
  const TargetInfo& target = config.target(a.target);
  if (!a.variant.empty() && !a.paths.empty())
    throw UsageError("--variant chooses a build of the staged corpus: leave out the file or directory");
  std::optional<Expectations> expectations;
  if (!a.expect.empty()) expectations = load_expectations(a.expect, config);
  prepare_to_run(target, a);
  VerifyRun run;
  run.target = a.target;
  run.runner = runner;
  run.expectations = a.expect;
  const Expectations* expected = expectations ? &*expectations : nullptr;
  if (a.paths.size() == 2) verify_one(config, target, a, expected, run);
  else if (a.paths.size() == 1) verify_directory(config, target, a, expected, run);
  else verify_staged(config, target, a, expected, run);
  if (!a.baseline.empty()) run.baseline = compare_with_baseline_file(verify_json(run), a.baseline);
  if (a.paths.size() == 2) {
    std::cout << "runner: " << runner_text(run.runner) << "\n";
    if (run.baseline) print_baseline(std::cout, *run.baseline);
  } else {
    print_verify_summary(std::cout, config, run, a.verbose);
  }
  if (!a.json.empty()) write_verify_json(run, a.json);
  if (!a.junit.empty()) write_verify_junit(run, a.junit);
  return verify_exit_status(run);
}

}  // namespace suite
