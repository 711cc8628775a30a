#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <iostream>

#include "binary_format.h"
#include "check.h"
#include "check_result.h"
#include "check_text.h"
#include "emulator_session.h"
#include "expectations.h"
#include "job_count.h"
#include "labels.h"
#include "manifest.h"
#include "program_rights.h"
#include "read_cache.h"
#include "report.h"
#include "report_page.h"
#include "shard.h"
#include "parallel_for.h"
#include "stage_plan.h"
#include "stage.h"
#include "truth_stage.h"
#include "truth_target.h"
#include "suite_config.h"
#include "supervisor_pool.h"
#include "user_variant_build.h"
#include "verify_dir.h"
#include "verify_report.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// --- options shared by several commands ---------------------------------

void add_config(CLI::App& sub, Options& o) {
  sub.add_option("--config", o.config_file, "the suite's configuration, written by the host configure")
      ->capture_default_str();
}

// The runner that replaces the target's emulator, for the commands that run programs.
void add_runner_options(CLI::App& sub, Options& o) {
  sub.add_option("--runner", o.runner.line,
                 "run the programs under these words instead of the target's emulator ({sysroot} and {triple} "
                 "stand for the target's values)");
  sub.add_option("--runner-version", o.runner.version,
                 "the runner's version as results record it (default: the first line of its --version)");
}

// check, shapes and skip name one staged binary.
void add_binary_options(CLI::App& sub, Options& o) {
  add_config(sub, o);
  sub.add_option("--target", o.target)->required();
  sub.add_option("--deliverable", o.deliverable)->required();
  sub.add_option("-j,--jobs", o.jobs, "cases run at once (0: one per core)");
  sub.add_option("--variant", o.variant, "the build variant (test/variants; default: the primary build)");
}

// The staged binary that check and shapes read, with the objects it is of;
// an unknown target, deliverable or variant is refused with the known ones.
CheckRequest staged_request(const SuiteConfig& config, const Options& o) {
  const TargetInfo& target = config.target(o.target);
  const Variant* variant = o.variant.empty() ? nullptr : &config.variant(o.variant);
  return CheckRequest{config, target, config.deliverable(o.deliverable), variant,
                      target.staged_binary(o.deliverable, o.variant), true, o.jobs, {}, {}};
}

// Where a test run's checks remember their runners' versions: in the run's
// results, so that each runner is asked once per run, not once per check.
fs::path runner_memo(const SuiteConfig& config) { return config.results_dir / "runners"; }

// --- the commands --------------------------------------------------------

int stage(Options& o) {
  // The primary build's plan and each variant's stage at once: each writes
  // its own directory and manifest. They share the build's read cache.
  // Each plan read once, for staging, the truth files and the read-ahead.
  std::vector<StagePlan> plans;
  for (const auto& file : o.plans) plans.push_back(read_stage_plan(file));
  if (!plans.empty()) use_read_cache(plans.front().read_cache);
  std::vector<int> staged(plans.size());
  parallel_for(plans.size(), 0, [&](std::size_t i) { staged[i] = stage_target(plans[i]); });
  std::cout << "staged " << std::accumulate(staged.begin(), staged.end(), 0) << " binaries\n";
  write_truth_files(plans);  // beside them, once every variant (the debug build too) is staged
  // What a check's second reader of the symbol table (nm) reads of each
  // binary that has one, read now too: a test run then reads no binary
  // that the build did not read already.
  std::vector<std::pair<std::string, fs::path>> listed;
  for (const auto& plan : plans) {
    for (const auto& d : plan.binaries)
      if (d.symbols_from.empty()) listed.emplace_back(plan.nm, plan.staged(d));
  }
  parallel_for(listed.size(), 0, [&](std::size_t i) { nm_listing(listed[i].first, listed[i].second); });
  prune_read_cache(kReadCacheKeeps);
  return 0;
}

int truth(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  return check_target_truth(config.target(o.target), std::cout) == 0 ? 0 : 1;
}

// The run a check or skip belongs to (SUITE_RUN, when it is the run in the
// results directory); outside it, the result is written apart, saying so.
std::string run_of_this_check(const SuiteConfig& config) {
  const char* suite_run = std::getenv("SUITE_RUN");
  std::string run = run_of_check(config.results_dir, suite_run);
  if (run.empty())
    std::cerr << "note: "
              << (suite_run && *suite_run ? "SUITE_RUN=" + std::string(suite_run) + " is not the run in " +
                                                config.results_dir.string()
                                          : std::string("checked outside a test run"))
              << ": the result is kept apart (under " << (config.results_dir / "later").string()
              << "), and the report lists it as checked after the run, not in its table\n";
  return run;
}

// Whether this is a full test run (./suite test --all sets SUITE_FULL_RUN=1),
// whose checks run every case, the slow ones under emulation too.
bool full_run() {
  const char* value = std::getenv("SUITE_FULL_RUN");
  return value && std::string_view(value) == "1";
}

int check(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  const Runner runner = use_runner(config, o.target, o.runner, true, runner_memo(config));
  if (sandboxed())  // a sandboxed test run on a machine that cannot make the sandbox stops
    if (auto why = cannot_sandbox(config.target(o.target)); !why.empty()) throw std::runtime_error(why);
  CheckRequest request = staged_request(config, o);
  request.quick_run = !full_run();
  CheckOutcome outcome = check_deliverable(request);
  print_outcome(std::cout, request, outcome, false);
  std::string summary = counts_text(outcome.passed, outcome.failed, outcome.skipped);
  if (!outcome.symbol_problems.empty()) summary += "; symbols or binary rules wrong";
  if (!outcome.call_problems.empty()) summary += "; call graph wrong";
  if (!outcome.variant_problems.empty()) summary += "; not a proper " + o.variant + " binary";
  if (!outcome.shapes_hold()) summary += "; shapes wrong";
  write_result(config, run_of_this_check(config), o.target, o.variant, o.deliverable, outcome.ok() ? "pass" : "fail",
               summary, runner, &outcome);
  return outcome.ok() ? 0 : 1;
}

int shapes(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  auto results = check_declared_shapes(staged_request(config, o));
  const std::string where = run_label(o.target, o.variant, o.deliverable);
  print_shapes(std::cout, where, results);
  bool ok = std::none_of(results.begin(), results.end(),
                         [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
  std::cout << where << ": " << results.size() << " shapes declared, " << (ok ? "all as declared" : "some WRONG")
            << "\n";
  return ok ? 0 : 1;
}

int skip(Options& o) {
  std::cout << run_label(o.target, o.variant, o.deliverable) << ": skipped: " << o.reason << "\n";
  const SuiteConfig config = load_config(o.config_file);
  write_result(config, run_of_this_check(config), o.target, o.variant, o.deliverable, "skipped", o.reason,
               declared_runner(config.target(o.target), runner_memo(config)));
  return kSkipStatus;
}

// Why binaries for this target cannot have their format checked, or "".
std::string check_format_note(const TargetInfo& info) {
  if (staged_format(info)) return "";
  return "the format of " + info.target + " binaries is not known (" + Manifest::path_in(info.stage_dir).string() +
         " is missing: ./suite build writes it), so it is not checked";
}

// `verify TARGET DELIVERABLE BINARY`.
void verify_one(const SuiteConfig& config, const TargetInfo& target, const Options& o,
                const Expectations* expectations, VerifyRun& run) {
  const Deliverable& deliverable = config.deliverable(o.paths[0]);  // an unknown name is refused with the known ones
  const fs::path binary = o.paths[1];
  if (!fs::is_regular_file(binary)) throw UsageError(binary.string() + " is not a file");
  BinaryVerdict v = verify_binary(config, target, deliverable, binary, o.jobs, o.skip_labels, std::nullopt, nullptr,
                                  expectations);
  if (v.result == BinaryVerdict::Result::error)
    std::cout << "ERROR   " << run_label(target.target, "", deliverable.name) << ": " << v.error << "\n";
  else
    print_outcome(std::cout, CheckRequest{config, target, deliverable, nullptr, binary, false, 0, {}, {}}, v.outcome,
                  o.verbose);
  run.verdicts.push_back(std::move(v));
}

// Verifies `found` with a line per binary as it finishes.
void verify_found(const SuiteConfig& config, const TargetInfo& target, const Options& o,
                  const std::vector<DirectoryScan::Found>& found, const Expectations* expectations, VerifyRun& run) {
  const unsigned jobs = job_count(o.jobs);
  std::cout << "verify " << target.target << " " << run.directory.string()
            << (run.staged.empty() ? "" : " (staged: " + run.staged + ")") << ": " << found.size()
            << " binaries, up to " << jobs << " programs at once, under " << runner_text(run.runner) << "\n";
  size_t finished = 0;
  run.verdicts = verify_all(
      config, target, found, jobs, o.skip_labels,
      [&](const BinaryVerdict& v) { std::cout << "[" << ++finished << "/" << found.size() << "] " << verdict_line(v) << std::endl; },
      expectations);
}

// `verify TARGET DIR`.
void verify_directory(const SuiteConfig& config, const TargetInfo& target, const Options& o,
                      const Expectations* expectations, VerifyRun& run) {
  run.directory = o.paths[0];
  if (!fs::is_directory(run.directory))
    throw UsageError(o.paths[0] + " is not a directory (one binary: verify TARGET DELIVERABLE BINARY)");
  DirectoryScan scan = scan_directory(config, target, run.directory);
  verify_found(config, target, o, scan.binaries, expectations, run);
  run.ignored = std::move(scan.ignored);
  run.missing = std::move(scan.missing);
}

// `verify TARGET [--variant V|all]`: the target's staged corpus, each build
// as its manifest lists it, a build variant's binaries leaving out what the
// variant leaves out.
void verify_staged(const SuiteConfig& config, const TargetInfo& target, const Options& o,
                   const Expectations* expectations, VerifyRun& run) {
  std::vector<std::string> builds{""};
  if (o.variant == "all") {
    builds.insert(builds.end(), target.variants.begin(), target.variants.end());
  } else if (!o.variant.empty()) {
    config.variant(o.variant);  // an unknown name is refused with the known ones
    if (std::find(target.variants.begin(), target.variants.end(), o.variant) == target.variants.end())
      throw UsageError(target.target + " has no build variant " + o.variant);
    builds = {o.variant};
  }
  run.directory = target.stage_dir;
  run.staged = o.variant.empty() ? "primary" : o.variant;
  std::vector<DirectoryScan::Found> found;
  for (const auto& build : builds) {
    const Manifest manifest = require_manifest(target.stage_dir_of(build));
    const Variant* variant = build.empty() ? nullptr : &config.variant(build);
    for (const auto& entry : manifest.binaries()) {
      const std::string name = entry.at(manifest_key::deliverable).get<std::string>();
      const std::string label = build.empty() ? name : build + "/" + name;
      const auto known = config.deliverables.find(name);
      if (known == config.deliverables.end()) {
        run.ignored.push_back({label, "staged, but not a deliverable of this suite's declarations"});
      } else if (auto why = known->second.not_built_on(target.target); !why.empty()) {
        run.ignored.push_back({label, "its cases do not apply on " + target.target + ": " + why});
      } else if (fs::path binary = target.staged_binary(name, build); !fs::is_regular_file(binary)) {
        run.missing.push_back(label);
      } else {
        found.push_back({name, binary, variant});
      }
    }
  }
  verify_found(config, target, o, found, expectations, run);
}

int verify(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  // A runner that cannot start is one error before anything runs.
  const Runner runner = use_runner(config, o.target, o.runner);
  const TargetInfo& target = config.target(o.target);
  if (!o.variant.empty() && !o.paths.empty())
    throw UsageError("--variant chooses a build of the staged corpus: leave out the file or directory");
  std::optional<Expectations> expectations;
  if (!o.expect.empty()) expectations = load_expectations(o.expect, config);
  if (o.sandbox) set_sandboxed(true);
  if (sandboxed()) {
    if (auto why = cannot_sandbox(target); !why.empty()) throw UsageError(why);
    // The probe's sandbox serves one worker; the others' are made side by
    // side while the case tables load, not at each worker's first case.
    // (Made beside the probe's, they would hold it up: sandboxes started
    // together come up together.)
    start_sandboxes(job_count(o.jobs));
  }
  // The declared emulator's session (wine's server); a runner of the user's is on its own.
  if (o.runner.line.empty()) run_emulator_session(target, "ensure");
  if (auto format = check_format_note(target); !format.empty()) std::cerr << "note: " << format << "\n";
  VerifyRun run;
  run.target = o.target;
  run.runner = runner;
  run.expectations = o.expect;
  const Expectations* expected = expectations ? &*expectations : nullptr;
  if (o.paths.size() == 2) verify_one(config, target, o, expected, run);
  else if (o.paths.size() == 1) verify_directory(config, target, o, expected, run);
  else verify_staged(config, target, o, expected, run);
  if (!o.baseline.empty()) run.baseline = compare_with_baseline_file(verify_json(run), o.baseline);
  if (o.paths.size() == 2) {
    std::cout << "runner: " << runner_text(run.runner) << "\n";
    if (run.baseline) print_baseline(std::cout, *run.baseline);
  } else {
    print_verify_summary(std::cout, config, run, o.verbose);
  }
  if (!o.json.empty()) write_verify_json(run, o.json);
  if (!o.junit.empty()) write_verify_junit(run, o.junit);
  return verify_exit_status(run);
}

int session(Options& o) {
  run_emulator_session(load_config(o.config_file).target(o.target), o.verb);
  return 0;
}

int report(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  if (!o.results_dir.empty()) config.results_dir = o.results_dir;
  if (!o.merge.empty() && (!o.results_dir.empty() || !o.junit.empty()))
    throw UsageError("--merge takes each run's results and JUnit file from its directory: leave out --results "
                     "and --junit");
  // Once, for the table and the page.
  const RunResults run = o.merge.empty() ? load_run(config.results_dir, o.junit) : merge_runs(o.merge);
  const RunTime time = run_time(run, SuiteNames::of(config));
  TestCounts counts = print_report(std::cout, config, run, time);
  if (!o.html.empty()) {
    fs::path artifacts = o.artifacts_dir.empty() ? config.file.parent_path() / "artifacts" : o.artifacts_dir;
    write_report_page(ReportPageInputs{config, run, counts, time, artifacts}, o.html);
    std::cout << "report page: " << o.html.string() << "\n";
  }
  return counts.failed == 0 ? 0 : 1;
}

// `begin-run`: a new run in the results directory, its id on standard output.
int begin_run_command(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  if (!o.results_dir.empty()) config.results_dir = o.results_dir;
  if (!o.shard.empty()) parse_shard(o.shard);
  std::optional<double> build_seconds;
  if (o.build_seconds >= 0) build_seconds = o.build_seconds;
  std::cout << begin_run(config.results_dir, build_seconds, o.shard, o.full_run).id << "\n";
  return 0;
}

int end_run_command(Options& o) {
  SuiteConfig config = load_config(o.config_file);
  if (!o.results_dir.empty()) config.results_dir = o.results_dir;
  end_run(config.results_dir);
  return 0;
}

// `shard`: the numbers of one shard's tests, for `ctest -I 0,0,0,<numbers>`;
// its groups on standard error.
int shard(Options& o) {
  const SuiteConfig config = load_config(o.config_file);
  const ShardChoice choice = parse_shard(o.shard);
  const SuiteNames names = SuiteNames::of(config);
  const auto tests = read_ctest_tests(o.tests);
  const auto numbers = shard_tests(tests, names, choice);
  const auto shards = deal_groups(test_groups(tests, names), choice.count);
  std::cerr << "shard " << o.shard << ": " << numbers.size() << " of " << tests.size() << " tests, in groups:";
  for (const auto& g : shards[static_cast<size_t>(choice.index - 1)])
    std::cerr << " " << g.name << " (" << g.tests.size() << ")";
  std::cerr << "\n";
  for (size_t i = 0; i < numbers.size(); ++i) std::cout << (i ? "," : "") << numbers[i];
  std::cout << "\n";
  return 0;
}

// `run` reaches its handler only when its words are not in the one form
// that run_command_line takes apart by position.
int run_misused(Options&) { return kUsageStatus; }

// --- their options -------------------------------------------------------

void stage_options(CLI::App& sub, Options& o) {
  sub.add_option("--plan", o.plans, "a stage plan written by the target's CMake build (one per build variant)")
      ->required();
}

void skip_options(CLI::App& sub, Options& o) {
  add_binary_options(sub, o);
  sub.add_option("--reason", o.reason)->required();
}

void verify_options(CLI::App& sub, Options& o) {
  add_config(sub, o);
  sub.add_option("target", o.target)->required();
  sub.add_option("paths", o.paths,
                 "DELIVERABLE BINARY (one binary), DIR (every deliverable in it), or nothing: the target's staged "
                 "binaries")
      ->expected(0, 2);
  sub.add_option("--variant", o.variant,
                 "with no file or directory: the staged build to verify (a variant's name, or all; default: the "
                 "primary build)");
  add_runner_options(sub, o);
  sub.add_option("--expect", o.expect, "the user's expectation file: known failures, skips and flaky cases");
  sub.add_option("--baseline", o.baseline,
                 "an earlier run's --json: report newly failing and newly passing cases, and fail only on new "
                 "failures");
  sub.add_option("-j,--jobs", o.jobs, "programs run at once in all (0: one per core)");
  sub.add_flag("-v,--verbose", o.verbose, "list passing cases too");
  sub.add_option("--skip-label", o.skip_labels, "leave out the cases with this label (e.g. slow)");
  sub.add_option("--json", o.json, "also write the verdicts as JSON to this file");
  sub.add_option("--junit", o.junit, "also write the verdicts as JUnit XML to this file");
  sub.add_flag("--sandbox", o.sandbox, "run each program in a sandbox (bubblewrap): see docs/what-a-program-may-do.md");
}

void report_options(CLI::App& sub, Options& o) {
  add_config(sub, o);
  sub.add_option("--junit", o.junit, "the JUnit file ctest wrote (default: the one in the results directory)");
  sub.add_option("--html", o.html, "also write the report page here (e.g. build/report/index.html)");
  sub.add_option("--results", o.results_dir, "the run's results to report (default: the configuration's)");
  sub.add_option("--merge", o.merge,
                 "report several runs' results directories as one (the shards of a run, each from its machine)")
      ->expected(1, -1);
  sub.add_option("--artifacts", o.artifacts_dir,
                 "where tests keep their pictures, one directory per deliverable (default: artifacts beside "
                 "the configuration)");
}

void run_options(CLI::App& sub, Options& o) {
  add_config(sub, o);
  sub.add_option("--results", o.results_dir, "the run's results directory (default: the configuration's)");
}

void session_options(CLI::App& sub, Options& o) {
  sub.add_option("--target", o.target)->required();
  sub.add_option("verb", o.verb, "start, ensure or stop")->required()->check(CLI::IsMember({"start", "ensure", "stop"}));
  add_config(sub, o);
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"stage", "copy a target's built binaries to test/<target> and write its manifest", stage_options, stage},
      {"check", "run a deliverable's cases and symbol checks on its staged binary",
       [](CLI::App& sub, Options& o) {
         add_binary_options(sub, o);
         add_runner_options(sub, o);
       },
       check},
      {"shapes", "check only the shapes of code a deliverable's build declares, on its staged binary",
       add_binary_options, shapes},
      {"skip", "record a deliverable as skipped on a target, with the reason", skip_options, skip},
      {"verify", "run a deliverable's cases against any binary for a target", verify_options, verify},
      {"run",
       "run a staged program under its target's emulator: run --config FILE [--runner 'WORDS'] TARGET[/VARIANT] "
       "DELIVERABLE [ARGS...]",
       nullptr, run_misused},
      {"truth", "check every ground-truth file of a target against the symbol table, .eh_frame, the disassembly and "
                "llvm-dwarfdump",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         sub.add_option("--target", o.target)->required();
       },
       truth},
      {"report", "print the deliverable x target table and the closing count", report_options, report},
      {"begin-run", "begin a test run in the results directory and print its id (for SUITE_RUN)",
       [](CLI::App& sub, Options& o) {
         run_options(sub, o);
         sub.add_option("--build-seconds", o.build_seconds, "the build step's wall time, to record with the run");
         sub.add_option("--shard", o.shard, "the shard of the tests the run runs, K/N");
         sub.add_flag("--full", o.full_run, "a full run (./suite test --all): its checks run every case");
       },
       begin_run_command},
      {"end-run", "end the test run in the results directory, recording its tests' wall time", run_options,
       end_run_command},
      {"shard", "print the numbers of one shard's tests, for ctest -I 0,0,0,<numbers>",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         sub.add_option("--tests", o.tests, "ctest's list of the tests (ctest --show-only=json-v1)")->required();
         sub.add_option("--shard", o.shard, "K/N: shard K of N")->required();
       },
       shard},
      {"session", "prepare a target's emulator for many runs (start), or end that (stop); nothing for most targets",
       session_options, session},
      {"compile", "compile and link C for a target with the suite's own toolchain and settings",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         add_compile_options(sub, o.roundtrip);
       },
       [](Options& o) { return run_compile(o.config_file, o.roundtrip); }},
      {"roundtrip", "decompile (or take C for) every deliverable of a target, recompile it and run its cases",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         add_roundtrip_options(sub, o.roundtrip);
       },
       [](Options& o) { return run_roundtrip(o.config_file, o.roundtrip); }},
      {"build-variant", "build and stage a user's variant, declared in a file outside the tree, and report its shapes",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         sub.add_option("file", o.variant_file, "the variant's declaration (its name is the file's)")->required();
         sub.add_option("-j,--jobs", o.jobs, "compilers run at once (0: one per core)");
       },
       [](Options& o) { return build_user_variant(o.config_file, o.variant_file, o.jobs); }},
      {"score", "score a tool's function starts and jump tables against the binaries' ground truth",
       [](CLI::App& sub, Options& o) {
         add_config(sub, o);
         add_score_options(sub, o.score);
       },
       [](Options& o) { return run_score(o.config_file, o.score); }},
  };
  return all;
}

int exec_program(const fs::path& config_file, const RunnerChoice& runner, const std::string& where,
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

}  // namespace suite
