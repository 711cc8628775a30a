/*
 * Classifies tests and adds up where a run's time went. The configuration supplies the known
 * names, test_kind matches a test's name against them and falls back on labels, and run_time sums
 * the JUnit seconds under the resulting kinds. It then moves shape time out of the cases and adds
 * build time from the run records.
 */
#include "test_kind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace suite {

std::string kind_name(TestKind kind) {
  switch (kind) {
    case TestKind::build: return "build";
    case TestKind::primary_cases: return "cases of primary builds";
    case TestKind::variant_cases: return "cases of build variants";
    case TestKind::level_cases: return "cases of optimisation levels";
    case TestKind::shapes: return "shapes";
    case TestKind::truth: return "truth";
    case TestKind::reproducibility: return "reproducibility";
    case TestKind::unit: return "unit tests";
    case TestKind::other: return "other";
  }
  return "other";
}

SuiteNames SuiteNames::of(const SuiteConfig& config) {
  SuiteNames names;
  for (const auto& t : config.targets) names.targets.insert(t.target);
  for (const auto& [name, v] : config.variants) {
    names.variants.insert(name);
    // A level stays among the variants as well, because test_kind looks there first and only then
    // asks whether it is a level.
    if (!v.level.empty()) names.levels.insert(name);
  }
  for (const auto& [name, d] : config.deliverables) names.deliverables.insert(name);
  return names;
}

TestKind test_kind(const std::string& name, const std::vector<std::string>& labels, const SuiteNames& names) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t slash = name.find('/', start);
    // At the last part slash is npos, and the oversized length makes substr stop at the end of the
    // name.
    parts.push_back(name.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Indexes parts unchecked, so each use must come after a test of parts.size().
  const auto target = [&](size_t i) { return names.targets.contains(parts[i]); };
  // Tested before the deliverables, so <target>/truth is truth even if a deliverable had that
  // name.
  if (parts.size() == 2 && target(0) && parts[1] == "truth") return TestKind::truth;
  if (parts.size() == 2 && parts[0] == "reproducible" && target(1)) return TestKind::reproducibility;
  if (parts.size() == 2 && target(0) && names.deliverables.contains(parts[1])) return TestKind::primary_cases;
  if (parts.size() == 3 && target(0) && names.variants.contains(parts[1]) && names.deliverables.contains(parts[2]))
    return names.levels.contains(parts[1]) ? TestKind::level_cases : TestKind::variant_cases;
  const auto labelled = [&](const char* label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  };
  // Reached only when no conformance pattern matched: a test named as a target's build keeps that
  // kind even if labelled unit.
  if (name.starts_with("harness/") || labelled("harness") || labelled("unit") || labelled("platform"))
    return TestKind::unit;
  return TestKind::other;
}

RunTime run_time(const RunResults& run, const SuiteNames& names) {
  RunTime out;
  // Every kind gets an entry, so readers of the map find 0 and not a gap.
  for (auto kind : {TestKind::build, TestKind::primary_cases, TestKind::variant_cases, TestKind::level_cases, TestKind::shapes,
                    TestKind::truth, TestKind::reproducibility, TestKind::unit, TestKind::other})
    out.seconds[kind] = 0;
  std::map<std::string, std::vector<std::string>> labels;  // by test name
  for (const auto& list : run.test_lists)
    for (auto& test : read_ctest_tests(list)) labels[test.name] = std::move(test.labels);
  for (const auto& junit : run.junit_files) {
    for (const auto& test : read_junit(junit)) {
      // A test in no kept list is classified by name alone.
      auto it = labels.find(test.name);
      out.seconds[test_kind(test.name, it == labels.end() ? std::vector<std::string>{} : it->second, names)] +=
          test.seconds;
      out.test_seconds += test.seconds;
    }
  }
  // A check's shapes are part of its test's seconds: counted as shapes, not cases.
  for (const auto& r : run.results) {
    // Moves time between kinds without changing their sum: a primary test of 10 s with 4 s of
    // shapes ends as 6 s of cases and 4 s of shapes. test_seconds keeps the full 10.
    out.seconds[TestKind::shapes] += r.shape_seconds.value_or(0);
    const TestKind cases = r.variant.empty()                  ? TestKind::primary_cases
                           : names.levels.contains(r.variant) ? TestKind::level_cases
                                                              : TestKind::variant_cases;
    out.seconds[cases] -= r.shape_seconds.value_or(0);
  }
  for (const auto& r : run.runs) {
    // Build time of merged runs adds up here, while walls keeps each run's own figures. It is not
    // part of test_seconds.
    if (r.build_seconds) out.seconds[TestKind::build] += *r.build_seconds;
    out.walls.push_back({r.id, r.shard, r.build_seconds, r.test_seconds});
  }
  return out;
}

std::string duration_text(double seconds) {
  char text[32];
  // From 59.95 on, one decimal would round to "60.0 s", so the minute form takes over: 59.97 gives
  // "1 min 0 s".
  if (seconds < 59.95) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    // Rounded before the split, so 119.6 becomes 120 and "2 min 0 s", never "1 min 60 s".
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace suite
