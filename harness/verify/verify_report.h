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
// [{"name", "why"}]}.
// JUnit: a testsuite per binary (name "<target>/<deliverable>") with one
// testcase per case; a binary whose cases did not run and a missing
// deliverable each give one testcase, "(binary)", as an error or a failure.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "verify_dir.h"

namespace suite {

struct VerifyRun {
  std::string target;
  std::filesystem::path directory;  // empty: one binary was given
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

// 0 when every binary passed and none is missing, else 1.
int verify_exit_status(const VerifyRun& run);

// One binary's object of "binaries".
nlohmann::json verdict_json(const BinaryVerdict& v);
nlohmann::json verify_json(const VerifyRun& run);
void write_verify_json(const VerifyRun& run, const std::filesystem::path& file);
void write_verify_junit(const VerifyRun& run, const std::filesystem::path& file);

}  // namespace suite
