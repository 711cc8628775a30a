// A user's known failures, kept in a file of their own outside the suite
// (`--expect FILE`): {"expectations": [entry, ...]}, each entry
//   {"target": "armhf", "variant": "clang" (optional: every build of the
//    target), "deliverable": "argcase1", "case": "count 3" (optional: a
//    case's name as the results print it; without it every case of the
//    deliverable), "expect": "fail" | "skip" | "flaky", "reason": "why"}.
// "fail": the case is a known failure, which does not fail the run, and
// passing it is an unexpected pass, which does; "skip": the case is not run;
// "flaky": it may pass or fail. An entry that names no target, build,
// deliverable or case of the suite, or has a key of its own, stops the run
// naming its line: a stale entry must not go on hiding nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "case_runner.h"
#include "suite_config.h"

namespace suite {

struct Expectation {
  int line = 0;  // of the entry in its file, from 1
  std::string target, variant, deliverable, case_name;  // variant "": every build; case_name "": every case
  CaseExpectation expect;
};

struct Expectations {
  std::filesystem::path file;
  std::vector<Expectation> entries;

  // What the entries expect of one binary's cases. An entry for one build
  // wins over one for every build, and an entry for one case over one for
  // every case of the deliverable.
  ExpectedCases for_binary(const std::string& target, const std::string& variant,
                           const std::string& deliverable) const;
};

// Reads and checks the file; throws std::runtime_error as "FILE:LINE: what
// is wrong" (FILE alone when it is not JSON at all, with the parser's line).
Expectations load_expectations(const std::filesystem::path& file, const SuiteConfig& config);

}  // namespace suite
