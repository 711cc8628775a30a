/*
 * Checks how a single run is judged, how a whole table is run, and how a verdict becomes a status.
 * The Judge tests build their run records by hand and start no process, so they pin the order of
 * verdicts and the wording of details exactly. The RunCases tests start real programs through
 * run_cases and read the results by position. Those results point back into the table they came
 * from, so each test keeps its table alive and unchanged while it reads them.
 */
#include "case_runner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixture.h"

namespace suite {
namespace {

using V = CaseResult::Verdict;

// A run that ended by itself. Standard error is empty unless given, because a single byte there
// changes the verdict.
SpawnResult exited(int status, std::string out, std::string err = "") {
  SpawnResult r;
  r.ending = SpawnResult::Ending::exited;
  r.exit_status = status;
  r.stdout_bytes = std::move(out);
  r.stderr_bytes = std::move(err);
  return r;
}

// With std::nullopt as the status any exit status is accepted; otherwise it must match exactly.
Case expecting(std::string out, std::optional<int> status) {
  Case c;
  c.name = "c";
  c.expected_stdout = std::move(out);
  c.expected_status = status;
  return c;
}

TEST(Judge, TellsTheWaysARunCanFail) {
  // This run and the next two leave standard output empty while their rows expect "Two!\n", so the
  // rows also check that the way a run ended outranks a difference in output.
  SpawnResult signaled;
  signaled.ending = SpawnResult::Ending::signaled;
  signaled.signal = 11;
  SpawnResult timed_out;
  timed_out.ending = SpawnResult::Ending::timed_out;
  // Only start_error is set and the ending keeps its default, so judge has to recognise the
  // failure from the message.
  SpawnResult not_started;
  not_started.start_error = "cannot start x";
  // Offsets in the details count from 0: "Two!" and "Two?" part at byte 3. An empty detail_has is
  // found in every string, so the passing rows check the verdict alone.
  struct Row {
    Case c;
    SpawnResult run;
    V verdict;
    const char* detail_has;
  } rows[] = {
      {expecting("Two!\n", 0), exited(0, "Two!\n"), V::pass, ""},
      {expecting("Two!\n", std::nullopt), exited(42, "Two!\n"), V::pass, ""},  // no status fixed
      {expecting("Two!\n", 0), exited(1, "Two!\n"), V::wrong_status, "expected exit status 0, got 1"},
      {expecting("Two!\n", 0), exited(0, "Two?\n"), V::wrong_output, "first difference at byte 3"},
      {expecting("Two!\n", 0), exited(0, "Two!"), V::wrong_output, "expected 5 bytes, got 4"},
      {expecting("Two!\n", 0), exited(0, "Two!\n", "warning\n"), V::wrote_stderr, "warning\\n"},
      {expecting("Two!\n", 0), signaled, V::signaled, "signal 11"},
      {expecting("Two!\n", 0), timed_out, V::timed_out, "process group was killed"},
      {expecting("Two!\n", 0), not_started, V::not_started, "cannot start x"},
  };
  for (auto& row : rows) {
    CaseResult r = judge(row.c, row.run);
    EXPECT_EQ(r.verdict, row.verdict) << verdict_name(row.verdict) << " / " << r.detail;
    EXPECT_NE(r.detail.find(row.detail_has), std::string::npos) << r.detail;
  }
}

TEST(Judge, ListsEveryProblemOfOneRun) {
  // Three faults at once: status 3 for 0, "b\n" for "a\n", and a byte on standard error. Standard
  // error comes first in the verdict, and the other two must still appear in the detail.
  CaseResult r = judge(expecting("a\n", 0), exited(3, "b\n", "e"));
  EXPECT_EQ(r.verdict, V::wrote_stderr);
  EXPECT_NE(r.detail.find("standard output"), std::string::npos);
  EXPECT_NE(r.detail.find("got 3"), std::string::npos);
}

TEST(RunCases, RunsInParallelAndKeepsTableOrder) {
  CaseTable table;
  for (int i = 0; i < 12; ++i) {
    // Each case expects its own number back, so case 7 passes "7" and wants "[7]3\n". With four
    // threads finishing in no fixed order, a result stored in the wrong place would show.
    Case c = expecting("[" + std::to_string(i) + "]3\n", 0);
    c.args = {"argv", std::to_string(i)};
    c.name = "case " + std::to_string(i);
    table.cases.push_back(c);
  }
  // A skipped case still takes its place: 13 cases give 13 results, and this one, added last, is
  // results.back().
  Case only_elsewhere = expecting("", 0);
  only_elsewhere.not_on = {{"x86_64", "about 10 minutes natively"}};
  table.cases.push_back(only_elsewhere);
  TargetInfo native;
  native.target = "x86_64";
  auto results = run_cases(table, native, FIXTURE_PROGRAM, 4);
  ASSERT_EQ(results.size(), table.cases.size());
  for (size_t i = 0; i < 12; ++i) {
    // Compares addresses, not contents: a result refers to the table's own case, so resizing
    // table.cases before this point would leave the pointers dangling.
    EXPECT_EQ(results[i].test_case, &table.cases[i]);
    EXPECT_EQ(results[i].verdict, V::pass) << results[i].detail;
  }
  EXPECT_EQ(results.back().verdict, V::skipped);
  EXPECT_EQ(results.back().detail, "about 10 minutes natively");
}

TEST(RunCases, LeavesOutCasesWithARequestedLabel) {
  CaseTable table;
  Case slow = expecting("[x]3\n", 0);
  slow.args = {"argv", "x"};
  // The requested label stands second, so the search must go past the first one.
  slow.labels = {"big", "slow"};
  table.cases = {slow, slow};
  // The same case without labels is the control: it must run and pass, which shows that the label
  // alone causes the skip.
  table.cases[1].labels.clear();
  TargetInfo native;
  native.target = "x86_64";
  auto results = run_cases(table, native, FIXTURE_PROGRAM, 1, {"slow"});
  EXPECT_EQ(results[0].verdict, V::skipped);
  EXPECT_EQ(results[0].detail, "labelled slow, left out on request");
  EXPECT_EQ(results[1].verdict, V::pass) << results[1].detail;
}

// A target declared not run (SUITE_NOT_RUN) skips every case with its
// reason, the slow and the expected ones too, and runs nothing: the same
// program passes its case on a target that runs it.
TEST(RunCases, ATargetThatRunsNoProgramSkipsEveryCaseWithItsReason) {
  CaseTable table;
  Case plain = expecting("[x]3\n", 0);
  plain.args = {"argv", "x"};
  Case slow = plain;
  slow.labels = {"slow"};
  table.cases = {plain, slow};
  TargetInfo target;
  target.target = "x86_64";
  // The control run: not_run is still empty, so the program starts and passes.
  EXPECT_EQ(run_cases(table, target, FIXTURE_PROGRAM, 1)[0].verdict, V::pass);
  target.not_run = "its C library crashes before main";
  // "slow" is requested as well, yet both details must give the target's reason, so that reason
  // wins over the label's.
  auto results = run_cases(table, target, FIXTURE_PROGRAM, 2, {"slow"});
  ASSERT_EQ(results.size(), 2u);
  for (const auto& r : results) {
    EXPECT_EQ(r.verdict, V::skipped);
    EXPECT_EQ(r.detail, "x86_64 runs no program: its C library crashes before main");
    // Exact comparison is sound here, as a result that was never timed keeps its initial 0.
    EXPECT_EQ(r.seconds, 0) << "a skipped case ran its program";
  }
}

TEST(RunCases, MakesFixturesAndExpectsWhatTheHarnessStatSees) {
  // coreutils' stat stands in for a sample: the case gives it the fixture's
  // path and expects the size and link count from the harness's own stat.
  Case c;
  c.name = "fixture";
  // A link to a directory: -L makes stat follow it, so the harness's own query must follow it too
  // for the figures to agree.
  c.fixture = parse_fixture(nlohmann::json::parse(R"({"kind": "symlink", "to": {"kind": "directory"}})"));
  c.args = {"-L", "-c", "%s %h %i", "{fixture}"};
  c.stat_path = "{fixture}";
  // The fields stand in the order of the format above: %s, %h, %i. The inode number ties both
  // queries to the same directory.
  c.stdout_template = "{size} {nlink} {ino}\n";
  c.expected_status = 0;
  CaseTable table;
  table.cases = {c};
  TargetInfo native;
  native.target = "x86_64";
  auto results = run_cases(table, native, "/usr/bin/stat", 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].verdict, CaseResult::Verdict::pass) << results[0].detail;
  EXPECT_EQ(results[0].test_case, &table.cases[0]);
}

}  // namespace
}  // namespace suite

namespace suite {
namespace {

// A case's verdict weighed against what the user expects of it.
TEST(CaseStatus, WeighsTheVerdictAgainstTheExpectation) {
  using V = CaseResult::Verdict;
  using K = CaseExpectation::Kind;
  // An empty expected means the user said nothing about the case.
  struct Row {
    V verdict;
    std::optional<K> expected;
    CaseStatus status;
  };
  const std::vector<Row> table = {
      {V::pass, std::nullopt, CaseStatus::pass},           {V::wrong_output, std::nullopt, CaseStatus::fail},
      {V::pass, K::fail, CaseStatus::unexpected_pass},     {V::signaled, K::fail, CaseStatus::expected_fail},
      {V::pass, K::flaky, CaseStatus::pass},               {V::timed_out, K::flaky, CaseStatus::expected_fail},
      {V::skipped, K::fail, CaseStatus::skipped},          {V::skipped, std::nullopt, CaseStatus::skipped},
  };
  for (const auto& row : table) {
    CaseResult r;
    r.verdict = row.verdict;
    // The reason text plays no part in the status, so any word will do.
    if (row.expected) r.expected = CaseExpectation{*row.expected, "why"};
    EXPECT_EQ(case_status(r), row.status) << verdict_name(row.verdict) << " " << (row.expected ? int(*row.expected) : -1);
  }
}

// verify's JSON writes each status by its name and the baseline reads it
// back by the same: every status comes back as itself, and no other word
// names one.
TEST(CaseStatusNames, EachNameReadsBackAsItsStatus) {
  // The list is written by hand: a status added to CaseStatus is checked only once it is added
  // here too.
  for (CaseStatus s : {CaseStatus::pass, CaseStatus::fail, CaseStatus::expected_fail, CaseStatus::unexpected_pass,
                       CaseStatus::skipped})
    EXPECT_EQ(parse_case_status(case_status_name(s)), s) << case_status_name(s);
  // Near misses: matching is exact in letter case and in the underscore.
  for (const char* other : {"", "Pass", "expected fail", "?"}) EXPECT_EQ(parse_case_status(other), std::nullopt) << other;
}

}  // namespace
}  // namespace suite
