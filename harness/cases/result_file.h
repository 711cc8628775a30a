// The result file: one per (target, variant, deliverable) checked, the
// verdict a conformance test leaves for the closing table and the page.
//   <results_dir>/<target>/<deliverable>.json            the primary build
//   <results_dir>/<target>/<variant>/<deliverable>.json  a build variant
//   <results_dir>/later/<target>[/<variant>]/...          checked outside any run
// each {"target", "deliverable", "status" ("pass", "fail" or "skipped"),
// "summary" (the case counts, or why skipped), "variant" (absent for the
// primary build), "runner": {"words": [...], "version": "..."} (what ran its
// cases, the words empty: natively; every result names one), "run" (the id
// of the test run it was checked in; absent outside any run), "checked"
// (when, UTC), and where shapes were checked "shape_seconds" (how long they
// took) and "narrowed": what a check left out of a shape it could not fully
// hold the binary to, and why, as a list of {"shape": "...", "reason":
// "..."} ("shape" may be left out) or of plain strings (the reason alone),
// and where the shapes are reported rather than checked (an optimisation
// level's build) "shapes": each declared shape as a fact, a list of
// {"shape": "...", "made": true|false, "detail": "..."}}.
// A check outside the run writes apart, under later/, so that the run's own
// result stays as the run left it; the files directly in <results_dir> are
// the run's own records, not results. This module is the format's one
// writer and reader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner.h"

namespace suite {

// A result's status, one of a closed set. Result files spell each value as
// name() gives it ("pass", "fail", "skipped"); a spelling is read back (and
// refused when it is none of them) here alone.
struct ResultStatus {
  enum Value { pass, fail, skipped };
  Value value = fail;

  constexpr ResultStatus(Value v) : value(v) {}
  // From a result file's spelling: throws std::runtime_error on any other.
  ResultStatus(const std::string& spelling);

  std::string_view name() const;
  bool operator==(const ResultStatus&) const = default;
};

struct Narrowing {
  std::string shape;  // may be empty
  std::string reason;
};

// A declared shape reported on a binary: whether its code shows it, and
// what it does instead (or what was found) in `detail`.
struct ShapeFact {
  std::string shape;
  bool made = false;
  std::string detail;
  bool operator==(const ShapeFact&) const = default;
};

struct TestResult {
  std::filesystem::path file;  // where it was read from, or written to
  std::string target;
  std::string variant;  // "" for the primary build
  std::string deliverable;
  ResultStatus status = ResultStatus::fail;
  std::string summary;
  std::vector<Narrowing> narrowed;
  std::vector<ShapeFact> shapes;  // reported shapes (a level's build); empty where they were checked
  Runner runner;        // words (empty: natively) and version
  std::string run;      // the run it was checked in; "" outside any
  std::string checked;  // when, UTC; "" where not recorded
  std::optional<double> shape_seconds;  // how long its shapes took; none where none were checked
};

// Writes `result` where the layout above puts it under `results_dir` and
// returns the file. Throws when it cannot.
std::filesystem::path write_result_file(const std::filesystem::path& results_dir, const TestResult& result);

// Every result under `results_dir` (none when it does not exist), in path
// order. Throws naming the file when one is malformed or names no runner.
std::vector<TestResult> load_results(const std::filesystem::path& results_dir);

}  // namespace suite
