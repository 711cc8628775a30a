// How every report names one binary's run and counts tests, so that the
// console, the result files, the JUnit file and the page say it alike.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace suite {

// "<target>/<deliverable>", or "<target>/<variant>/<deliverable>" for a
// build variant's binary.
std::string run_label(const std::string& target, const std::string& variant, const std::string& deliverable);

// "<target>", or "<target>/<variant>": a column of the closing tables.
std::string build_label(const std::string& target, const std::string& variant);

// The target and variant that a build label names (build_label undone):
// the text before the first '/' and the text after it, "" without one.
struct BuildName {
  std::string target, variant;
  bool operator==(const BuildName&) const = default;
};
BuildName parse_build_label(std::string_view label);

// The build and deliverable that a run label names (run_label undone): the
// deliverable is the text after the last '/', the build label the text
// before it (a label without a '/' is a deliverable alone).
struct RunName {
  BuildName build;
  std::string deliverable;
  bool operator==(const RunName&) const = default;
};
RunName parse_run_label(std::string_view label);

// "3 passed, 1 failed, 0 skipped".
std::string counts_text(long passed, long failed, long skipped);

// "3 passed, 1 failed, 2 expected failures, 0 unexpected passes, 0 skipped":
// the counts of a run that weighs its cases against the user's expectations.
std::string counts_text(long passed, long failed, long expected_failed, long unexpected_passed, long skipped);

// A moment as results and runs record it: UTC, to the second
// ("2026-05-01T12:00:00Z"), and back.
std::string utc_text(std::time_t time);
std::string utc_now();
std::optional<std::time_t> utc_time(const std::string& text);  // nothing when the text is not one

}  // namespace suite
