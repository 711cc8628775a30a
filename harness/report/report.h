// The closing report of a test run: a deliverable x target table built from
// build/results (one block for the primary builds, then one per build
// variant), the reasons behind every skipped cell, and the plain line
// "N passed, N failed, N skipped" counted over every CTest test in the
// JUnit file that ctest wrote.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "suite_config.h"
#include "test_results.h"

namespace suite {

struct TestCounts {
  int passed = 0, failed = 0, skipped = 0;
};

TestCounts count_junit(const std::filesystem::path& junit);

// `results` are the run's result files (load_results). Returns the counts
// it printed.
TestCounts print_report(std::ostream& out, const SuiteConfig& config, const std::vector<TestResult>& results,
                        const std::filesystem::path& junit);

}  // namespace suite
