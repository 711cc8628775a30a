/*
 * Prints the closing text report of a run to a stream and returns its test counts. The results are
 * indexed by variant, deliverable and target, then printed as one block for the primary builds and
 * one per configured variant, followed by footnotes, narrowings, runners, results checked apart
 * and times. The blocks share one footnote map and list, so they have to be printed before the
 * notes are. The closing totals take another path: they are counted from the JUnit files, not from
 * the table.
 */
#include "report.h"

#include <iomanip>
#include <map>
#include <vector>
#include <stdexcept>
#include <tuple>

#include "ctest_tests.h"
#include "labels.h"
#include "test_results.h"

namespace suite {

TestCounts count_junit(const std::filesystem::path& junit) {
  TestCounts counts;
  for (const auto& test : read_junit(junit)) {
    switch (test.outcome) {
      case JunitTest::Outcome::passed: ++counts.passed; break;
      case JunitTest::Outcome::failed: ++counts.failed; break;
      case JunitTest::Outcome::skipped: ++counts.skipped; break;
    }
  }
  return counts;
}

// With no JUnit files the counts stay zero. A file that read_junit cannot read throws, so no
// partial total is returned.
TestCounts count_tests(const RunResults& run) {
  TestCounts counts;
  for (const auto& junit : run.junit_files) {
    const TestCounts one = count_junit(junit);
    counts.passed += one.passed, counts.failed += one.failed, counts.skipped += one.skipped;
  }
  return counts;
}

// Any number of runs but one takes the merged form: two runs give "2 runs merged: A; B", and an
// empty list gives "0 runs merged:".
std::string runs_text(const std::vector<TestRun>& runs) {
  auto one = [](const TestRun& r) {
    return r.id + (r.shard.empty() ? "" : " (shard " + r.shard + ")") + ", started " + r.started +
           (r.full ? ", a full run" : ", a quick run (./suite test --all: a full run)");
  };
  if (runs.size() == 1) return "run " + one(runs.front());
  std::string text = std::to_string(runs.size()) + " runs merged:";
  for (size_t i = 0; i < runs.size(); ++i) text += (i ? "; " : " ") + one(runs[i]);
  return text;
}

namespace {

using Results = std::map<std::tuple<std::string, std::string, std::string>, TestResult>;  // (variant, deliverable, target)

// One block of the table: a row per deliverable that has a result in this
// build (or is a deliverable of the primary build), a column per target.
void print_block(std::ostream& out, const SuiteConfig& config, const std::vector<std::string>& targets,
                 const std::string& variant, const Results& results, std::map<std::string, int>& reasons,
                 std::vector<std::string>& notes) {
  // Twelve holds the heading "deliverable", 11 characters, plus a space; longer names widen the
  // column to their length plus two.
  size_t width = 12;
  for (const auto& [name, d] : config.deliverables) width = std::max(width, name.size() + 2);
  // Nine holds a cell such as "skip[10]", 8 characters, and a space.
  int column = 9;
  for (const auto& t : targets) column = std::max(column, static_cast<int>(t.size()) + 2);
  std::string heading = variant.empty() ? "deliverable" : variant;
  out << "\n" << std::left << std::setw(static_cast<int>(width)) << heading;
  for (const auto& t : targets) out << std::setw(column) << t;
  out << "\n";
  for (const auto& [name, d] : config.deliverables) {
    std::vector<std::string> cells;
    bool any = false;
    for (const auto& t : targets) {
      std::string cell = "-";
      if (auto it = results.find({variant, name, t}); it != results.end()) {
        any = true;
        const std::string& status = it->second.status;
        if (status == "skipped") {
          const std::string& reason = it->second.summary;
          // The map's size is taken before the insertion, so the first new reason gets 1 and the
          // next 2. A reason seen before, even in an earlier block, keeps its number and adds no
          // note, which keeps notes[k-1] the text of footnote k.
          auto [pos, added] = reasons.emplace(reason, static_cast<int>(reasons.size()) + 1);
          if (added) notes.push_back(reason);
          cell = "skip[" + std::to_string(pos->second) + "]";
        } else {
          // Any status other than "skipped" and "pass" shows as FAIL in the table.
          cell = status == "pass" ? "pass" : "FAIL";
        }
      }
      cells.push_back(cell);
    }
    // A variant's block leaves out the deliverables it has no result for.
    if (!variant.empty() && !any) continue;
    out << std::setw(static_cast<int>(width)) << name;
    for (const auto& cell : cells) out << std::setw(column) << cell;
    out << "\n";
  }
}

// The results left out of the table, each with when it was checked and why.
void print_apart(std::ostream& out, const std::vector<TestResult>& apart) {
  if (apart.empty()) return;
  out << "\nChecked after the run, not in the table above (" << apart.size() << "):\n";
  size_t width = 0;
  // The longest label plus two sets the first column, so the results line up after it.
  for (const auto& r : apart) width = std::max(width, run_label(r.target, r.variant, r.deliverable).size() + 2);
  for (const auto& r : apart)
    out << "  " << std::left << std::setw(static_cast<int>(width)) << run_label(r.target, r.variant, r.deliverable)
        << std::setw(9) << (r.status == "pass" ? "pass" : r.status == "fail" ? "FAIL" : r.status)
        << apart_reason(r) << (r.checked.empty() ? "" : ", " + r.checked) << ": " << r.summary << "\n";
}

void print_time(std::ostream& out, const RunTime& time) {
  out << "\nWhere the run's time went, by kind (each test's seconds from the JUnit file; shapes from the checks' "
         "own records):\n";
  for (const auto& [kind, seconds] : time.seconds)
    out << "  " << std::left << std::setw(26) << kind_name(kind) << duration_text(seconds)
        << (kind == TestKind::build ? "   (the build step's wall time)" : "") << "\n";
  out << "  " << std::setw(26) << "every test together" << duration_text(time.test_seconds)
      << "   (the sum of each test's seconds)\n";
  for (const auto& wall : time.walls) {
    // Built for each wall time but printed only when there are several; with a single one the
    // report's first line has already named the run.
    const std::string of_run = " of " + wall.run + (wall.shard.empty() ? "" : " (shard " + wall.shard + ")");
    out << "  wall time" << (time.walls.size() > 1 ? of_run : "") << ": build " << (wall.build ? duration_text(*wall.build) : "not timed") << ", tests "
        << (wall.tests ? duration_text(*wall.tests) : "not ended") << "\n";
  }
}

}  // namespace

TestCounts print_report(std::ostream& out, const SuiteConfig& config, const RunResults& run, const RunTime& time) {
  const std::vector<TestResult>& loaded = run.results;
  std::vector<std::string> targets;
  for (const auto& t : config.targets) targets.push_back(t.target);
  Results results;
  // A later result with the same variant, deliverable and target replaces an earlier one, so a
  // cell shows the last.
  for (const auto& r : loaded) results[{r.variant, r.deliverable, r.target}] = r;

  out << "Results of " << runs_text(run.runs) << "\n";
  // The primary builds first, then one block per build variant, headed by
  // its name; every block has the same columns.
  std::map<std::string, int> reasons;  // reason -> footnote number
  std::vector<std::string> notes;
  print_block(out, config, targets, "", results, reasons, notes);
  for (const auto& [name, variant] : config.variants) print_block(out, config, targets, name, results, reasons, notes);
  for (size_t i = 0; i < notes.size(); ++i) out << "  [" << i + 1 << "] skipped: " << notes[i] << "\n";
  // Each narrowed shape once with its reason, then the binaries it was
  // narrowed on (a primary build and the variants that share its code
  // usually share the narrowing).
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> narrowed;  // (shape, reason) -> binaries
  // The map is ordered by variant first and "" sorts before any name, so primary builds' labels
  // come ahead of the variants' in each list.
  for (const auto& [key, r] : results)
    for (const auto& n : r.narrowed)
      narrowed[{n.shape, n.reason}].push_back(run_label(r.target, r.variant, r.deliverable));
  for (const auto& [what, binaries] : narrowed) {
    out << "  narrowed: " << (what.first.empty() ? "" : what.first + ": ") << what.second << "\n    on";
    for (size_t i = 0; i < binaries.size(); ++i) out << (i ? ", " : " ") << binaries[i];
    out << "\n";
  }
  // What ran each target's cases, with its version.
  for (const auto& [target, runners] : runners_by_target(loaded))
    for (const auto& runner : runners) out << "  runner on " << target << ": " << runner_text(runner) << "\n";
  out << "  pass: every case that applies to the target passed; FAIL: see that test's output above; -: no result\n";
  if (!config.variants.empty())
    out << "  blocks after the first: the build variants (test/variants), staged at test/<target>/<variant>\n";
  print_apart(out, run.apart);
  print_time(out, time);
  out << "\n";

  // These totals count tests, not cells: a test that has no cell in the table is still included.
  TestCounts counts = count_tests(run);
  out << counts_text(counts.passed, counts.failed, counts.skipped) << "\n";
  return counts;
}

}  // namespace suite
