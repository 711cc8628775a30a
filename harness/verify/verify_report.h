// How `verify` reports: one line per binary, the ignored files and missing
// deliverables, a summary line, the exit status, and the same verdicts as
// JSON or JUnit XML for a machine to read.
//
// JSON: {"target", "directory" (absent for one binary), "binaries": [one
// object per binary: "target", "deliverable", "binary" (the path as given),
// "result" ("pass", "fail" or "error"), "passed", "failed", "skipped" (case
// counts), "failures": [{"name", "verdict", "detail"} per failed case, the
// detail as the text report words it], "error" (why the cases did not run,
// on an error only)], "missing": [deliverables with no file], "ignored":
// [{"name", "why"}], "runner": {"words", "version"}, "cases": {"passed",
// "failed", "expected_failed", "unexpected_passed", "skipped"} over every
// binary, and "expectations" (the file) and "baseline" (the comparison) when
// given; "staged" ("primary", a variant or "all") when the target's staged
// corpus was verified}. Each binary's object also has "variant" for a staged
// variant's binary, the counts "expected_failed" and "unexpected_passed",
// and "cases": [{"name", "result" (pass, fail, expected_fail,
// unexpected_pass, skipped), "verdict" and "detail" where it did not pass,
// "expected": the user's reason where an expectation applied}]; "failures"
// lists the fails and the unexpected passes.
// JUnit: a testsuite per binary (name "<target>/<deliverable>") with one
// testcase per case; a binary whose cases did not run and a missing
// deliverable each give one testcase, "(binary)", as an error or a failure.
// An expected failure is a skipped testcase of type "expected failure", an
// unexpected pass a failure of type "unexpected pass"; each also carries the
// property "result". The runner's words and version are properties of every
// testsuite.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "baseline.h"
#include "runner.h"
#include "verify_dir.h"

namespace suite {

struct VerifyRun {
  std::string target;
  std::filesystem::path directory;  // empty: one binary was given
  std::string staged;               // the staged corpus verified: "primary", a variant or "all"; "": not that
  Runner runner;
  std::filesystem::path expectations;           // the expectation file, if any
  std::optional<BaselineComparison> baseline;  // when compared with an earlier run
  std::vector<BinaryVerdict> verdicts;
  std::vector<DirectoryScan::Ignored> ignored;
  std::vector<std::string> missing;
};

// "pass   argcase1   20 passed, 0 failed, 0 skipped", or the error instead.
std::string verdict_line(const BinaryVerdict& v);

// Every failing binary's failures in full (with `list_passes`, every
// binary's cases), then the ignored files, the missing deliverables and one
// summary line.
void print_verify_summary(std::ostream& out, const SuiteConfig& config, const VerifyRun& run, bool list_passes);

// 0 when every binary passed and none is missing, else 1; compared with a
// baseline: 0 unless a case newly fails or passes when expected to fail.
int verify_exit_status(const VerifyRun& run);

// One binary's object of "binaries".
nlohmann::json verdict_json(const BinaryVerdict& v);
nlohmann::json verify_json(const VerifyRun& run);
void write_verify_json(const VerifyRun& run, const std::filesystem::path& file);
void write_verify_junit(const VerifyRun& run, const std::filesystem::path& file);

}  // namespace suite
