// The results of a test run, as the conformance tests write them (see
// write_result in check.h) and the closing reports read them:
//   <results_dir>/<target>/<deliverable>.json            the primary build
//   <results_dir>/<target>/<variant>/<deliverable>.json  a build variant
// each {"target", "deliverable", "status" ("pass", "fail" or "skipped"),
// "summary" (the case counts, or why skipped), "variant" (absent or "" for
// the primary build), and optionally "narrowed": what a check left out of a
// shape it could not fully hold the binary to, and why, as a list of
// {"shape": "...", "reason": "..."} ("shape" may be left out) or of plain
// strings (the reason alone), and "runner": {"words": [...], "version":
// "..."}, what ran its cases (the words empty: natively), which every result
// must name}.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runner.h"

namespace suite {

struct Narrowing {
  std::string shape;  // may be empty
  std::string reason;
};

struct TestResult {
  std::filesystem::path file;
  std::string target;
  std::string variant;  // "" for the primary build
  std::string deliverable;
  std::string status;
  std::string summary;
  std::vector<Narrowing> narrowed;
  Runner runner;  // words (empty: natively) and version
};

// Every result under `dir` (none when it does not exist), in path order.
// Throws naming the file when one is malformed or names no runner.
std::vector<TestResult> load_results(const std::filesystem::path& dir);

// Each target's runners in the results, once each, in the order first seen
// (one per target unless runs under several runners were mixed).
std::map<std::string, std::vector<Runner>> runners_by_target(const std::vector<TestResult>& results);

}  // namespace suite
