/*
 * Builds small verify results by hand and compares them, with no binary run. The first test goes
 * through the ways a result can change between two runs, and the second checks that a baseline
 * without per-case results is refused by name.
 */
#include "baseline.h"

#include <gtest/gtest.h>

namespace suite {
namespace {
using nlohmann::json;

// One binary's JSON as verify writes it, with its cases' results.
json run_of(const std::vector<std::pair<std::string, std::string>>& cases, const std::string& result = "fail") {
  // Made an array from the start, so that a run with no cases still has "cases": [] and not null.
  json list = json::array();
  for (const auto& [name, status] : cases) list.push_back({{"name", name}, {"result", status}});
  // The comparison looks at the binary's "result" just for "error", so the default "fail" does no
  // harm where the cases pass.
  return {{"target", "armhf"},
          {"binaries", {{{"target", "armhf"}, {"deliverable", "argcase1"}, {"result", result}, {"cases", list}}}},
          {"missing", json::array()}};
}

TEST(Baseline, NamesWhatNewlyFailsAndNewlyPasses) {
  struct Row {
    const char* name;
    json before, now;
    std::vector<std::string> newly_failing, newly_passing;
    int unchanged;
  };
  // In newly_failing, a passes in both runs and is the one unchanged case, while b goes from pass
  // to fail. In binary_that_cannot_run the name "(binary)" is not in the baseline, so it newly
  // fails, and case a is not counted.
  const std::vector<Row> table = {
      {"unchanged", run_of({{"a", "pass"}, {"b", "fail"}}), run_of({{"a", "pass"}, {"b", "fail"}}), {}, {}, 2},
      {"newly_failing", run_of({{"a", "pass"}, {"b", "pass"}}), run_of({{"a", "pass"}, {"b", "fail"}}),
       {"armhf/argcase1: b"}, {}, 1},
      {"newly_passing", run_of({{"a", "fail"}}), run_of({{"a", "pass"}}), {}, {"armhf/argcase1: a"}, 0},
      // An expectation changes how a run counts a case, not what its program did.
      {"expected_failure_is_still_a_failure", run_of({{"a", "pass"}}), run_of({{"a", "expected_fail"}}),
       {"armhf/argcase1: a"}, {}, 0},
      {"unexpected_pass_is_a_pass", run_of({{"a", "fail"}}), run_of({{"a", "unexpected_pass"}}), {},
       {"armhf/argcase1: a"}, 0},
      {"a_new_case_that_fails", run_of({}), run_of({{"a", "fail"}}), {"armhf/argcase1: a"}, {}, 0},
      {"binary_that_cannot_run", run_of({{"a", "pass"}}), run_of({}, "error"), {"armhf/argcase1: (binary)"}, {}, 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // The row holds before and then now, but the function takes this run first.
    const BaselineComparison c = compare_with_baseline(row.now, row.before, "before.json");
    EXPECT_EQ(c.newly_failing, row.newly_failing);
    EXPECT_EQ(c.newly_passing, row.newly_passing);
    EXPECT_EQ(c.unchanged, row.unchanged);
    EXPECT_EQ(c.regressed(), !row.newly_failing.empty());
  }
}

TEST(Baseline, RefusesARunWithoutPerCaseResults) {
  json before = run_of({{"a", "pass"}});
  before["binaries"][0].erase("cases");
  try {
    compare_with_baseline(run_of({{"a", "pass"}}), before, "old.json");
    FAIL() << "compared";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("old.json: armhf/argcase1 has no per-case results"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace suite
