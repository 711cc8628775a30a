// The console text of a test run's closing report: a deliverable x target
// table built from the run's results (one block for the primary builds,
// then one per build variant, and one for all the optimisation levels'
// builds together, with how many of the declared shapes each level shows),
// the reasons behind every skipped cell, the results checked apart from the
// run (listed, never in the table), where the run's time went by kind, and
// the plain line "N passed, N failed, N skipped" of every CTest test in the
// JUnit file that ctest wrote for that run (counted by count_tests, before
// anything is printed). With shards merged, the same over all of them.
#pragma once

#include <ostream>

#include "ctest_tests.h"
#include "suite_config.h"
#include "test_kind.h"
#include "test_results.h"

namespace suite {

// The closing line gives `counts`, every test of the run (count_tests).
void print_report(std::ostream& out, const SuiteConfig& config, const RunResults& run, const RunTime& time,
                  const TestCounts& counts);

}  // namespace suite
