// The results of a test run as the closing reports read them: one run's
// result files (result_file.h gives the format) beside its record
// (test_run.h), or several shards' runs merged.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "result_file.h"
#include "runner.h"
#include "test_run.h"

namespace suite {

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
