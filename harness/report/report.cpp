#include "report.h"

#include <algorithm>
#include <utility>
#include <iomanip>
#include <map>
#include <vector>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "labels.h"
#include "level_shapes.h"
#include "run_phrases.h"
#include "test_results.h"

namespace suite {

namespace {

// A result's status as the console table words it: a failure in capitals,
// to stand out.
std::string_view status_word(ResultStatus status) {
  switch (status.value) {
    case ResultStatus::pass: return "pass";
    case ResultStatus::fail: return "FAIL";
    case ResultStatus::skipped: return "skipped";
  }
  return "";
}

using Results = std::map<std::tuple<std::string, std::string, std::string>, TestResult>;  // (variant, deliverable, target)

// A block's widths (the deliverables' column, each target's) and its
// heading line.
struct BlockColumns {
  int width = 12, column = 9;
};
BlockColumns print_heading(std::ostream& out, const SuiteConfig& config, const std::vector<std::string>& targets,
                           const std::string& heading) {
  BlockColumns c;
  for (const auto& [name, d] : config.deliverables) c.width = std::max(c.width, static_cast<int>(name.size()) + 2);
  for (const auto& t : targets) c.column = std::max(c.column, static_cast<int>(t.size()) + 2);
  out << "\n" << std::left << std::setw(c.width) << heading;
  for (const auto& t : targets) out << std::setw(c.column) << t;
  out << "\n";
  return c;
}

// The targets in parts of at most kTargetsPerPart, as even as can be (21
// targets: 11 and 10), in their order.
constexpr size_t kTargetsPerPart = 11;
std::vector<std::vector<std::string>> target_parts(const std::vector<std::string>& targets) {
  const size_t count = std::max<size_t>(1, (targets.size() + kTargetsPerPart - 1) / kTargetsPerPart);
  const size_t size = (targets.size() + count - 1) / count;
  std::vector<std::vector<std::string>> parts;
  for (size_t i = 0; i < targets.size(); i += size)
    parts.emplace_back(targets.begin() + i, targets.begin() + std::min(targets.size(), i + size));
  if (parts.empty()) parts.emplace_back();
  return parts;
}

// One block of the table: a row per deliverable that has a result in this
// build (or is a deliverable of the primary build), a column per target.
void print_block(std::ostream& out, const SuiteConfig& config, const std::vector<std::string>& targets,
                 const std::string& variant, const Results& results, std::map<std::string, int>& reasons,
                 std::vector<std::string>& notes) {
  const auto [width, column] = print_heading(out, config, targets, variant.empty() ? "deliverable" : variant);
  for (const auto& [name, d] : config.deliverables) {
    std::vector<std::string> cells;
    bool any = false;
    for (const auto& t : targets) {
      std::string cell = "-";
      if (auto it = results.find({variant, name, t}); it != results.end()) {
        any = true;
        if (it->second.status == ResultStatus::skipped) {
          const std::string& reason = it->second.summary;
          auto [pos, added] = reasons.emplace(reason, static_cast<int>(reasons.size()) + 1);
          if (added) notes.push_back(reason);
          cell = "skip[" + std::to_string(pos->second) + "]";
        } else {
          cell = status_word(it->second.status);
        }
      }
      cells.push_back(cell);
    }
    // A variant's block leaves out the deliverables it has no result for.
    if (!variant.empty() && !any) continue;
    out << std::setw(width) << name;
    for (const auto& cell : cells) out << std::setw(column) << cell;
    out << "\n";
  }
}

// The optimisation levels' variants (test/levels.json), in the order the
// targets list them.
std::vector<std::string> level_variants(const SuiteConfig& config) {
  std::vector<std::string> out;
  for (const auto& t : config.targets)
    for (const auto& v : t.variants)
      if (config.variants.at(v).level.size() && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  return out;
}

// The levels' builds in one block: per deliverable and target, how many of
// the levels' builds with a result passed ("10/10"), FAIL where any failed.
void print_levels_block(std::ostream& out, const SuiteConfig& config, const std::vector<std::string>& targets,
                        const std::vector<std::string>& levels, const Results& results) {
  if (levels.empty()) return;
  const auto [width, column] = print_heading(out, config, targets, "levels");
  for (const auto& [name, d] : config.deliverables) {
    std::vector<std::string> cells;
    bool any = false;
    for (const auto& t : targets) {
      int passed = 0, with_result = 0, failed = 0;
      for (const auto& v : levels)
        if (auto it = results.find({v, name, t}); it != results.end()) {
          ++with_result;
          passed += it->second.status == ResultStatus::pass;
          failed += it->second.status == ResultStatus::fail;
        }
      any = any || with_result;
      cells.push_back(with_result == 0 ? "-"
                      : failed ? "FAIL"
                               : std::to_string(passed) + "/" + std::to_string(with_result));
    }
    if (!any) continue;
    out << std::setw(width) << name;
    for (const auto& cell : cells) out << std::setw(column) << cell;
    out << "\n";
  }
}


// Per level and target, how many of the shapes (and calls and functions)
// that the deliverables' own builds declare the level's builds show.
void print_level_shapes(std::ostream& out, const SuiteConfig& config, const std::vector<std::string>& targets,
                        const std::vector<std::string>& levels, const std::vector<TestResult>& results,
                        bool& heading_printed) {
  const auto counts = level_shapes(config, results);
  if (counts.empty()) return;
  bool any = false;
  for (const auto& t : targets)
    for (const auto& v : levels) any = any || counts.contains({v, t});
  if (!any) return;
  int column = 9;
  for (const auto& t : targets) column = std::max(column, static_cast<int>(t.size()) + 2);
  if (!std::exchange(heading_printed, true))
    out << "\nShapes at each level: of what the builds that declare them show (shapes, calls, functions of their "
           "own), how many each level's builds show too\n";
  out << std::left << std::setw(12) << "level";
  for (const auto& t : targets) out << std::setw(column) << t;
  out << "\n";
  for (const auto& v : levels) {
    out << std::setw(12) << v;
    for (const auto& t : targets) {
      auto it = counts.find({v, t});
      out << std::setw(column)
          << (it == counts.end() ? "-" : std::to_string(it->second.made) + "/" + std::to_string(it->second.declared));
    }
    out << "\n";
  }
}

// The results left out of the table, each with when it was checked and why.
void print_apart(std::ostream& out, const std::vector<TestResult>& apart) {
  if (apart.empty()) return;
  out << "\nChecked after the run, not in the table above (" << apart.size() << "):\n";
  size_t width = 0;
  for (const auto& r : apart) width = std::max(width, run_label(r.target, r.variant, r.deliverable).size() + 2);
  for (const auto& r : apart)
    out << "  " << std::left << std::setw(static_cast<int>(width)) << run_label(r.target, r.variant, r.deliverable)
        << std::setw(9) << status_word(r.status)
        << apart_reason(r) << (r.checked.empty() ? "" : ", " + r.checked) << ": " << r.summary << "\n";
}

void print_time(std::ostream& out, const RunTime& time) {
  out << "\nWhere the run's time went, by kind (each test's seconds from the JUnit file; shapes from the checks' "
         "own records):\n";
  for (const auto& [kind, seconds] : time.seconds)
    out << "  " << std::left << std::setw(31) << kind_name(kind) << duration_text(seconds)
        << (kind == TestKind::build ? "   (the build step's wall time)" : "") << "\n";
  out << "  " << std::setw(31) << "every test together" << duration_text(time.test_seconds)
      << "   (the sum of each test's seconds)\n";
  for (const auto& wall : time.walls) {
    const std::string of_run = " of " + wall.run + (wall.shard.empty() ? "" : " (shard " + wall.shard + ")");
    out << "  wall time" << (time.walls.size() > 1 ? of_run : "") << ": build " << (wall.build ? duration_text(*wall.build) : "not timed") << ", tests "
        << (wall.tests ? duration_text(*wall.tests) : "not ended") << "\n";
  }
}

}  // namespace

void print_report(std::ostream& out, const SuiteConfig& config, const RunResults& run, const RunTime& time,
                  const TestCounts& counts) {
  const std::vector<TestResult>& loaded = run.results;
  std::vector<std::string> targets;
  for (const auto& t : config.targets) targets.push_back(t.target);
  Results results;
  for (const auto& r : loaded) results[{r.variant, r.deliverable, r.target}] = r;

  out << "Results of " << runs_text(run.runs) << "\n";
  if (const std::string left = left_to_full_text(config); !left.empty()) out << "  " << left << "\n";
  // The primary builds first, then one block per build variant, headed by
  // its name; every block has the same columns. With many targets each
  // block comes in parts of at most kTargetsPerPart columns, so that a line
  // stays within a terminal's width.
  std::map<std::string, int> reasons;  // reason -> footnote number
  std::vector<std::string> notes;
  const std::vector<std::vector<std::string>> parts = target_parts(targets);
  for (const auto& part : parts) print_block(out, config, part, "", results, reasons, notes);
  for (const auto& [name, variant] : config.variants)
    if (variant.level.empty())
      for (const auto& part : parts) print_block(out, config, part, name, results, reasons, notes);
  const std::vector<std::string> levels = level_variants(config);
  for (const auto& part : parts) print_levels_block(out, config, part, levels, results);
  for (size_t i = 0; i < notes.size(); ++i) out << "  [" << i + 1 << "] skipped: " << notes[i] << "\n";
  // Each narrowed shape once with its reason, then the binaries it was
  // narrowed on (a primary build and the variants that share its code
  // usually share the narrowing).
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> narrowed;  // (shape, reason) -> binaries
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
  if (!levels.empty())
    out << "  levels: the optimisation levels' builds (test/levels.json: " << levels.size()
        << " variants, " << levels.front() << " ... " << levels.back()
        << "): how many of a deliverable's level builds passed\n";
  bool shapes_heading = false;
  for (const auto& part : parts) print_level_shapes(out, config, part, levels, loaded, shapes_heading);
  print_apart(out, run.apart);
  print_time(out, time);
  out << "\n";

  out << counts_text(counts.passed, counts.failed, counts.skipped) << "\n";
}

}  // namespace suite
