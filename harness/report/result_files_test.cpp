// A check's result through the result file, from the check that writes it
// to the report that reads it: a check in the run joins the run's table, one
// outside it is kept apart and leaves the run's own result as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "check.h"
#include "check_result.h"
#include "labels.h"
#include "test_results.h"
#include "test_run.h"
#include "text.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// Writes a failure and a skip under the run's id, then a pass for the same target and deliverable
// with an empty id, and loads the directory once. The failure must survive the later pass.
TEST(ResultFiles, ACheckInTheRunJoinsItsTableAndOneByHandIsKeptApart) {
  SuiteConfig config;
  config.results_dir = fs::path(::testing::TempDir()) / "result-files";
  fs::remove_all(config.results_dir);
  const std::string id = begin_run(config.results_dir, std::nullopt, "").id;
  const Runner native{{}, "native"};
  CheckOutcome outcome;
  // One shape is narrowed and one holds, so the single narrowing read back shows that shapes that
  // hold are not listed among them.
  outcome.shape_seconds = 1.5;
  outcome.shapes = {{"dense switch", {ShapeVerdict::Status::narrowed, "one entry short"}},
                    {"tail call", {ShapeVerdict::Status::holds, ""}}};
  const fs::path in_run = write_result(config, id, "x86_64", "", "argcase1", "fail", "1 passed, 2 failed, 0 skipped",
                                       native, &outcome);
  write_result(config, id, "x86_64", "clang", "argcase1", "skipped", "not built here", native);
  const fs::path by_hand =
      write_result(config, "", "x86_64", "", "argcase1", "pass", "3 passed, 0 failed, 0 skipped", native, &outcome);
  // If the paths were equal, the pass would have overwritten the run's failure before load_run
  // could see either.
  EXPECT_NE(in_run, by_hand);
  EXPECT_TRUE(fs::is_regular_file(in_run) && fs::is_regular_file(by_hand));

  const RunResults run = load_run(config.results_dir);
  ASSERT_EQ(run.results.size(), 2u);
  // Picks the result without a variant, so the test does not depend on the order in which load_run
  // returns the two.
  const TestResult& failed = run.results[0].variant.empty() ? run.results[0] : run.results[1];
  EXPECT_EQ(failed.status, ResultStatus::fail) << "the run's result, not the later check's";
  EXPECT_EQ(failed.run, id);
  // The field is optional: a missing value becomes 0 and fails the comparison instead of throwing.
  EXPECT_DOUBLE_EQ(failed.shape_seconds.value_or(0), 1.5);
  ASSERT_EQ(failed.narrowed.size(), 1u);
  EXPECT_EQ(failed.narrowed[0].shape, "dense switch");
  EXPECT_TRUE(utc_time(failed.checked)) << failed.checked;
  ASSERT_EQ(run.apart.size(), 1u);
  EXPECT_EQ(run.apart[0].status, ResultStatus::pass);
  EXPECT_EQ(run.apart[0].run, "");
  EXPECT_EQ(apart_reason(run.apart[0]), "checked after the run");
}

// With shapes_reported set, the three verdicts come back as facts in the order given. A shape that
// holds is made; a failed or narrowed one is not, and its detail says why. The narrowed one gains
// the words "not checked on this target", so it can be told from a shape that was looked for and
// not found.
TEST(ResultFiles, ALevelsShapesAreKeptAsFactsNotNarrowings) {
  SuiteConfig config;
  config.results_dir = fs::path(::testing::TempDir()) / "result-files-level";
  fs::remove_all(config.results_dir);
  const std::string id = begin_run(config.results_dir, std::nullopt, "").id;
  CheckOutcome outcome;
  outcome.shapes_reported = true;
  outcome.shapes = {{"jump_table in main", {ShapeVerdict::Status::fails, "a tree of comparisons"}},
                    {"loop in f", {ShapeVerdict::Status::holds, ""}},
                    {"absolute_addresses in main", {ShapeVerdict::Status::narrowed, "the platform forbids it"}}};
  // One of the shapes has the status "fails", so this is true because of the flag set above.
  EXPECT_TRUE(outcome.shapes_hold()) << "a shape a level does not make fails nothing";
  write_result(config, id, "x86_64", "gcc_o2", "argcase2", "pass", "20 passed", Runner{{}, "native"}, &outcome);
  const RunResults run = load_run(config.results_dir);
  ASSERT_EQ(run.results.size(), 1u);
  const TestResult& r = run.results[0];
  // The absolute_addresses shape is narrowed, yet for a reported level it must appear among the
  // facts and not here as well.
  EXPECT_TRUE(r.narrowed.empty());
  const std::vector<ShapeFact> expected = {{"jump_table in main", false, "a tree of comparisons"},
                                           {"loop in f", true, ""},
                                           {"absolute_addresses in main", false,
                                            "not checked on this target: the platform forbids it"}};
  EXPECT_EQ(r.shapes, expected);
}

// Every status is written as it is read back; a spelling outside the set
// stops the report, naming the file, rather than showing as some status.
TEST(ResultFiles, EachStatusReadsBackAndAnUnknownOneIsRefused) {
  SuiteConfig config;
  config.results_dir = fs::path(::testing::TempDir()) / "result-files-status";
  fs::remove_all(config.results_dir);
  const std::string id = begin_run(config.results_dir, std::nullopt, "").id;
  const std::vector<std::pair<std::string, ResultStatus>> statuses = {
      {"pass", ResultStatus::pass}, {"fail", ResultStatus::fail}, {"skipped", ResultStatus::skipped}};
  for (const auto& [spelling, status] : statuses) {
    EXPECT_EQ(ResultStatus(spelling), status);
    EXPECT_EQ(status.name(), spelling);
    // The spelling serves as deliverable and status alike. That gives three separate files, and
    // lets the loop below check each result against its own name, in whatever order they load.
    write_result(config, id, "x86_64", "", spelling, spelling, "s", Runner{{}, "native"});
  }
  const RunResults run = load_run(config.results_dir);
  ASSERT_EQ(run.results.size(), 3u);
  for (const auto& r : run.results) EXPECT_EQ(r.status.name(), r.deliverable);

  // Written with a valid status first and then edited on disk, so the file differs from a readable
  // one in that single word.
  const fs::path odd = write_result(config, id, "x86_64", "", "odd", "pass", "s", Runner{{}, "native"});
  std::string text = read_file(odd);
  // The search includes the quotes, which is why six characters are replaced. The deliverable is
  // "odd" and the summary "s", so neither can be mistaken for the status.
  text.replace(text.find("\"pass\""), 6, "\"passed\"");
  std::ofstream(odd) << text;
  try {
    load_run(config.results_dir);
    FAIL() << "read a status outside the set";
  } catch (const std::runtime_error& e) {
    // The message must start its complaint with the file's full path, because the directory also
    // holds three valid results by now.
    EXPECT_NE(std::string(e.what()).find(odd.string() + ": \"passed\" is not a result's status"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace suite
