// Checks one binary of one deliverable on one target, in its primary build
// or in a build variant: every case of its case table, and (for the suite's
// own builds) its symbol table, or what the variant's kind of binary must
// show instead (see variant_checks.h), and the shapes of code its build
// declares.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "binary_view.h"
#include "case_runner.h"
#include "case_table.h"
#include "runner.h"
#include "shape_check.h"
#include "suite_config.h"

namespace suite {

struct ShapeResult {
  std::string shape;  // Shape::describe()
  ShapeVerdict verdict;
};

struct CheckOutcome {
  CaseTable table;
  std::vector<CaseResult> cases;
  std::vector<std::string> symbol_problems;
  std::vector<std::string> call_problems;
  std::vector<std::string> variant_problems;  // stripped, static, debug information
  std::vector<ShapeResult> shapes;  // the build's declared shapes, checked on its disassembly
  // The shapes are reported as facts of this binary (an optimisation
  // level's build): one the code does not show fails nothing.
  bool shapes_reported = false;
  double shape_seconds = 0;         // how long reading its code for them and checking them took
  std::vector<std::string> notes;   // checks left out for the variant or the binary's format, and why
  // Cases by status (case_status): a failure the user expects is counted
  // apart, and does not fail the check; a pass they expected to fail does.
  int passed = 0, failed = 0, skipped = 0, expected_failed = 0, unexpected_passed = 0;
  bool shapes_hold() const;
  bool ok() const {
    return failed == 0 && unexpected_passed == 0 && symbol_problems.empty() && call_problems.empty() && variant_problems.empty() &&
           shapes_hold();
  }
};

// One binary to check, with the suite's objects it is of.
struct CheckRequest {
  const SuiteConfig& config;
  const TargetInfo& target;
  const Deliverable& deliverable;
  const Variant* variant;  // the build variant of the binary (nullptr: the primary build)
  std::filesystem::path binary;
  bool check_symbols = true;  // and the calls the table requires, and the build's shapes
  unsigned jobs = 0;
  std::vector<std::string> skip_labels;  // leave out cases labelled so
  ExpectedCases expected;  // what the user expects of its cases (an expectation file), by name
  // A test run's check that is not a full run (./suite test --all): the
  // cases the target runs only in a full run are left out, saying so.
  bool quick_run = false;

  std::string variant_name() const { return variant ? variant->name : ""; }
  // "<target>[/<variant>]/<deliverable>"
  std::string label() const;
};

// The labels of the cases the check leaves out: the request's own, those
// its variant leaves out on the target and, in a quick run, those the
// target runs only in a full run. Each left out for the variant or the run
// adds a note saying why.
std::vector<std::string> labels_left_out(const CheckRequest& request, std::vector<std::string>& notes);

// In a quick run, a variant's binary that is byte for byte the binary of an
// earlier build of the deliverable on the target (the primary build, then
// the target's variants in their declared order), as that build's label:
// the first such build runs the cases, and running the same bytes under the
// same emulator again would check nothing new, so this check leaves them
// to full runs. Else an ELF binary whose load image is the primary build's
// (read_load_image: a stripped copy, or a debug build whose code and data
// are the primary's), as the primary build's label with "(the same load
// image)". "" when there is none, outside a quick run, or for the primary
// build.
std::string same_bytes_build(const CheckRequest& request);

// What the target's nm lists of `binary` (through the read cache): the
// check reads its symbol table a second time so, and staging reads it
// ahead for the test run's checks.
std::string nm_listing(const std::string& nm, const std::filesystem::path& binary);

// The names of the check's rules (its table in check.cpp) that apply to
// `request`, whose case table is `table`, in the order they run.
std::vector<std::string> rules_applying(const CheckRequest& request, const CaseTable& table);

// Runs the checks. `table` is the deliverable's case table where the caller
// has loaded it already; otherwise it is loaded here.
CheckOutcome check_deliverable(const CheckRequest& request, std::optional<CaseTable> table = std::nullopt);
// The same on `binary`, the view of the request's binary its caller holds.
CheckOutcome check_deliverable(const CheckRequest& request, const BinaryView& binary,
                               std::optional<CaseTable> table = std::nullopt);

// Only the shapes the deliverable's build declares, on its binary for the
// request's target (for `suite-harness shapes`, which runs no case).
std::vector<ShapeResult> check_declared_shapes(const CheckRequest& request);

// How many of `shapes` the code shows.
size_t shapes_made(const std::vector<ShapeResult>& shapes);

}  // namespace suite
