// The regression gate of a tool's CI: this run compared with an earlier
// one (`--baseline FILE`, the JSON `verify --json` wrote then). Each case is
// keyed by target, build, deliverable and name, and weighed by what its
// program did (pass, fail or skipped), whatever an expectation file says
// of it: a case that fails now and did not fail then (it passed, was
// skipped or was not there) newly fails; one that failed then and passes
// now newly passes. A binary whose cases could not run at all, or that is
// missing, counts as one failing case "(binary)".
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace suite {

struct BaselineComparison {
  std::filesystem::path file;
  std::vector<std::string> newly_failing;  // "armhf/argcase1: count 3", in run order
  std::vector<std::string> newly_passing;
  int unchanged = 0;    // cases with the same result in both runs
  int other_changes = 0;  // run in one and skipped in the other, or new and not failing
  bool regressed() const { return !newly_failing.empty(); }
};

// Compares the JSON of this run with the baseline's (both as verify_json
// gives them). Throws std::runtime_error naming `file` when the baseline
// holds no per-case results.
BaselineComparison compare_with_baseline(const nlohmann::json& now, const nlohmann::json& baseline,
                                         const std::filesystem::path& file);

// Reads the file and compares; throws naming the file when it is unreadable.
BaselineComparison compare_with_baseline_file(const nlohmann::json& now, const std::filesystem::path& file);

// The newly failing and newly passing cases, a line each, then a count line.
void print_baseline(std::ostream& out, const BaselineComparison& comparison);

nlohmann::json baseline_json(const BaselineComparison& comparison);

}  // namespace suite
