// One run of `verify`: the verdicts on every binary it verified, the files
// it ignored and the deliverables it found no file for, what ran them, and
// the exit status they give. Its writers are the reports' (report/:
// verify_text, verify_json, verify_junit).
#pragma once

#include <filesystem>
#include <optional>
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

// The case counts over every binary of the run.
struct VerifyCounts {
  int passed = 0, failed = 0, expected_failed = 0, unexpected_passed = 0, skipped = 0;
};

VerifyCounts verify_counts(const VerifyRun& run);

// "clang/argcase1" for a staged variant's binary, else the deliverable.
std::string binary_label(const BinaryVerdict& v);

// 0 when every binary passed and none is missing, else 1; compared with a
// baseline: 0 unless a case newly fails or passes when expected to fail.
int verify_exit_status(const VerifyRun& run);

}  // namespace suite
