/*
 * Runs the subcommands about a whole test run: each add_* function binds options to an argument
 * struct, and the matching run_* function reads that struct after parsing and returns the exit
 * status. They start from the configuration, whose results directory an option may replace, except
 * in the shard command. Reporting loads or merges runs, derives times and counts once, and passes
 * the same values to the table and the page. What a script would capture, the run's id or a list
 * of test numbers, goes to standard output without other text.
 */
#include "run_commands.h"

#include <iostream>
#include <optional>

#include "ctest_tests.h"
#include "exit_status.h"
#include "report.h"
#include "report_page.h"
#include "shard.h"
#include "suite_config.h"
#include "test_kind.h"
#include "test_results.h"
#include "test_run.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

void add_results_option(CLI::App& sub, RunRecordArgs& args) {
  sub.add_option("--results", args.results_dir, "the run's results directory (default: the configuration's)");
}

// The configuration, its results directory replaced by `results_dir` when given.
SuiteConfig config_with_results(const fs::path& config_file, const fs::path& results_dir) {
  // An empty path means the option was not given, so the configured directory stays.
  SuiteConfig config = load_config(config_file);
  if (!results_dir.empty()) config.results_dir = results_dir;
  return config;
}

}  // namespace

void add_report_options(CLI::App& sub, ReportArgs& args) {
  sub.add_option("--junit", args.junit, "the JUnit file ctest wrote (default: the one in the results directory)");
  sub.add_option("--html", args.html, "also write the report page here (e.g. build/report/index.html)");
  sub.add_option("--results", args.results_dir, "the run's results to report (default: the configuration's)");
  // Takes one or more directories after a single --merge; the -1 sets no upper limit.
  sub.add_option("--merge", args.merge,
                 "report several runs' results directories as one (the shards of a run, each from its machine)")
      ->expected(1, -1);
  sub.add_option("--artifacts", args.artifacts_dir,
                 "where tests keep their pictures, one directory per deliverable (default: artifacts beside "
                 "the configuration)");
}

void add_begin_run_options(CLI::App& sub, RunRecordArgs& args) {
  add_results_option(sub, args);
  sub.add_option("--build-seconds", args.build_seconds, "the build step's wall time, to record with the run");
  sub.add_option("--shard", args.shard, "the shard of the tests the run runs, K/N");
  sub.add_flag("--full", args.full_run, "a full run (./suite test --all): its checks run every case");
}

void add_end_run_options(CLI::App& sub, RunRecordArgs& args) { add_results_option(sub, args); }

void add_shard_options(CLI::App& sub, ShardArgs& args) {
  sub.add_option("--tests", args.tests, "ctest's list of the tests (ctest --show-only=json-v1)")->required();
  sub.add_option("--shard", args.shard, "K/N: shard K of N")->required();
}

int run_report(const fs::path& config_file, const ReportArgs& args) {
  const SuiteConfig config = config_with_results(config_file, args.results_dir);
  // merge_runs gets only the --merge directories, so a --results or --junit beside them would have
  // no effect; the combination is refused instead.
  if (!args.merge.empty() && (!args.results_dir.empty() || !args.junit.empty()))
    throw UsageError("--merge takes each run's results and JUnit file from its directory: leave out --results "
                     "and --junit");
  // Once, for the table and the page.
  const RunResults run = args.merge.empty() ? load_run(config.results_dir, args.junit) : merge_runs(args.merge);
  const RunTime time = run_time(run, SuiteNames::of(config));
  const TestCounts counts = count_tests(run.junit_files);
  print_report(std::cout, config, run, time, counts);
  if (!args.html.empty()) {
    // Needed only for the page, so --artifacts without --html changes nothing. The default is
    // found from the configuration file's place, not from the working directory.
    fs::path artifacts = args.artifacts_dir.empty() ? config.file.parent_path() / "artifacts" : args.artifacts_dir;
    write_report_page(ReportPageInputs{config, run, counts, time, artifacts}, args.html);
    std::cout << "report page: " << args.html.string() << "\n";
  }
  // The status rests on the failed count alone, after the table and any page are written, so a
  // failing run still gets its full report.
  return counts.failed == 0 ? 0 : 1;
}

int run_begin_run(const fs::path& config_file, const RunRecordArgs& args) {
  const SuiteConfig config = config_with_results(config_file, args.results_dir);
  // Called only for its exception: a malformed shard such as 5/4 stops here, before begin_run is
  // called. The text itself is what is passed on.
  if (!args.shard.empty()) parse_shard(args.shard);
  std::optional<double> build_seconds;
  // The default of -1 stays an empty optional, while 0 counts as a measured time.
  if (args.build_seconds >= 0) build_seconds = args.build_seconds;
  std::cout << begin_run(config.results_dir, build_seconds, args.shard, args.full_run).id << "\n";
  return 0;
}

int run_end_run(const fs::path& config_file, const RunRecordArgs& args) {
  end_run(config_with_results(config_file, args.results_dir).results_dir);
  return 0;
}

int run_shard(const fs::path& config_file, const ShardArgs& args) {
  const SuiteConfig config = load_config(config_file);
  const ShardChoice choice = parse_shard(args.shard);
  const SuiteNames names = SuiteNames::of(config);
  const auto tests = read_ctest_tests(args.tests);
  // Throws for a shard without tests, so nothing has been printed by then.
  const auto numbers = shard_tests(tests, names, choice);
  // shard_tests returns bare numbers, so the groups are dealt a second time to name them in the
  // message. Both calls use the same tests, names and count, and so reach the same partition.
  const auto shards = deal_groups(test_groups(tests, names), choice.count);
  std::cerr << "shard " << args.shard << ": " << numbers.size() << " of " << tests.size() << " tests, in groups:";
  // Shards count from 1, the vector from 0: shard 2/4 is element 1.
  for (const auto& g : shards[static_cast<size_t>(choice.index - 1)])
    std::cerr << " " << g.name << " (" << g.tests.size() << ")";
  std::cerr << "\n";
  // Comma-separated without spaces, such as 2,3,6, so that it can follow the leading fields of
  // ctest -I as one argument.
  for (size_t i = 0; i < numbers.size(); ++i) std::cout << (i ? "," : "") << numbers[i];
  std::cout << "\n";
  return 0;
}

}  // namespace suite
