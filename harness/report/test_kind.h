// Where a test run's time went, by kind. Each CTest test is of one kind,
// told by the names cmake/Host.cmake gives the tests and by their labels:
//   <target>/<deliverable>             the cases (and symbols) of a primary build
//   <target>/<variant>/<deliverable>   those of a build variant
//   <target>/truth                     the target's ground-truth files
//   reproducible/<target>              the target built twice, compared
//   harness/..., or labelled harness, unit or platform: unit tests
//   anything else (the emulator sessions, verify, the round trip, the page
//   in a browser, ...): other
// The time of a build's shapes is the checks' own record of it (each
// result's shape_seconds), taken out of its cases' kind; the build step's
// is the run's record (run.json).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ctest_tests.h"
#include "suite_config.h"
#include "test_results.h"

namespace suite {

enum class TestKind { build, primary_cases, variant_cases, level_cases, shapes, truth, reproducibility, unit, other };

// "build", "cases of primary builds", ...: as the report prints it.
std::string kind_name(TestKind kind);

// The names that tell a conformance test from any other.
struct SuiteNames {
  std::set<std::string> targets, variants, deliverables;
  std::set<std::string> levels;  // the variants of the optimisation levels, among `variants`
  static SuiteNames of(const SuiteConfig& config);
};

// The kind of a CTest test, by its name and labels: never build nor shapes.
TestKind test_kind(const std::string& name, const std::vector<std::string>& labels, const SuiteNames& names);

struct RunTime {
  std::map<TestKind, double> seconds;  // every kind, build included (0 when none)
  double test_seconds = 0;             // every test's seconds together
  // Each run's (each shard's) wall time: its build step and its tests.
  struct Wall {
    std::string run, shard;
    std::optional<double> build, tests;
  };
  std::vector<Wall> walls;
};

// The run's time by kind: each test's seconds from the runs' JUnit files,
// classified with the labels from their lists of tests (where kept), the
// shapes from the matrix's results, the build steps from the runs' records.
RunTime run_time(const RunResults& run, const SuiteNames& names);

// "42.5 s", or "12 min 39 s" from a minute on.
std::string duration_text(double seconds);

}  // namespace suite
