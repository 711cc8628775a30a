// The closing report of a test run: a deliverable x target table built from
// the run's results (one block for the primary builds, then one per build
// variant, and one for all the optimisation levels' builds together, with
// how many of the declared shapes each level shows), the reasons behind
// every skipped cell, the results checked
// apart from the run (listed, never in the table), where the run's time
// went by kind, and the plain line "N passed, N failed, N skipped" counted
// over every CTest test in the JUnit file that ctest wrote for that run.
// With shards merged, the same over all of them.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

#include "suite_config.h"
#include "test_kind.h"
#include "test_results.h"

namespace suite {

struct TestCounts {
  int passed = 0, failed = 0, skipped = 0;
};

TestCounts count_junit(const std::filesystem::path& junit);

// Every test of the runs: their JUnit files counted together.
TestCounts count_tests(const RunResults& run);

// "run <id>, started <time>" (with its shard), or the runs merged.
std::string runs_text(const std::vector<TestRun>& runs);

// What the build left to full builds and runs: the targets whose
// declarations leave variants out of a quick build, each with how many, or
// "" when the build has every variant.
std::string left_to_full_text(const SuiteConfig& config);

// Of the shapes, calls and functions of their own that the deliverables'
// builds declare, how many a level's builds on a target show (the facts
// their results report), by (variant, target).
struct LevelShapes {
  int made = 0, declared = 0;
};
std::map<std::pair<std::string, std::string>, LevelShapes> level_shapes(const SuiteConfig& config,
                                                                        const std::vector<TestResult>& results);

// Returns the counts it printed.
TestCounts print_report(std::ostream& out, const SuiteConfig& config, const RunResults& run, const RunTime& time);

}  // namespace suite
