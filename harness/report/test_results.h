// The results of a test run, as the conformance tests write them (see
// write_result in check.h) and the closing reports read them:
//   <results_dir>/<target>/<deliverable>.json            the primary build
//   <results_dir>/<target>/<variant>/<deliverable>.json  a build variant
// each {"target", "deliverable", "status" ("pass", "fail" or "skipped"),
// "summary" (the case counts, or why skipped), "variant" (absent or "" for
// the primary build), and optionally "narrowed": what a check left out of a
// shape it could not fully hold the binary to, and why, as a list of
// {"shape": "...", "reason": "..."} ("shape" may be left out) or of plain
// strings (the reason alone), and "runner": {"words": [...], "version":
// "..."}, what ran its cases (the words empty: natively), which every result
// must name, "run": the id of the test run it was checked in (see
// test_run.h; absent for a check outside any run), "checked": when (UTC),
// and "shape_seconds": how long its shape checks took}.
// A check outside the run writes its result apart, under
// <results_dir>/later/, so that the run's own result stays as the run left
// it; the files directly in <results_dir> are the run's own (test_run.h),
// not results.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runner.h"
#include "test_run.h"

namespace suite {

struct Narrowing {
  std::string shape;  // may be empty
  std::string reason;
};

struct TestResult {
  std::filesystem::path file;
  std::string target;
  std::string variant;  // "" for the primary build
  std::string deliverable;
  std::string status;
  std::string summary;
  std::vector<Narrowing> narrowed;
  Runner runner;  // words (empty: natively) and version
  std::string run;      // the run it was checked in; "" outside any
  std::string checked;  // when, UTC; "" where not recorded
  double shape_seconds = 0;
};

// Every result under `dir` (none when it does not exist), in path order.
// Throws naming the file when one is malformed or names no runner.
std::vector<TestResult> load_results(const std::filesystem::path& dir);

// What a report shows: the results of one run, or of several runs' shards
// merged, and what lies beside them.
struct RunResults {
  std::vector<TestRun> runs;  // the run; with shards merged, each one's
  // The matrix: each result checked in its own directory's run.
  std::vector<TestResult> results;
  // Checked outside the run (by hand, after it) or in another run: listed
  // apart, never in the matrix.
  std::vector<TestResult> apart;
  std::vector<std::filesystem::path> junit_files;  // one per run
  std::vector<std::filesystem::path> test_lists;   // ctest's lists of tests, where the runs kept them
};

// A run's results directory: its record, its results, its JUnit file
// (`junit`, default the one in the directory) and its list of tests.
// Throws when `dir` holds no run (no run.json).
RunResults load_run(const std::filesystem::path& dir, const std::filesystem::path& junit = {});

// Several runs' directories as one, as the shards of one run copied from
// their machines: the matrix from all their results, their JUnit files and
// lists together. Throws, naming them, when a directory holds no run or no
// JUnit file, when two are the same run, or when two both hold a result
// for the same binary (they are not shards of one partition).
RunResults merge_runs(const std::vector<std::filesystem::path>& dirs);

// Why a result is apart: "checked after the run" or "checked in another run (<id>)".
std::string apart_reason(const TestResult& result);

// Each target's runners in the results, once each, in the order first seen
// (one per target unless runs under several runners were mixed).
std::map<std::string, std::vector<Runner>> runners_by_target(const std::vector<TestResult>& results);

}  // namespace suite
