// Two releases compared by their SHA256SUMS: the binaries added, removed or
// changed (by hash), and the case tables changed.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace suite {

struct ReleaseDifference {
  std::vector<std::string> added, removed, changed;  // binaries, by path in the release
  std::vector<std::string> cases_changed;            // case tables (cases/...) added, removed or changed
};

// Whether `dir` is a release directory (it holds release.json and
// SHA256SUMS); when not, `why` says what it lacks.
bool is_release(const std::filesystem::path& dir, std::string& why);

// What changed from `before` to `after`.
ReleaseDifference compare_releases(const std::filesystem::path& before, const std::filesystem::path& after);

void print_difference(std::ostream& out, const ReleaseDifference& d, const std::string& before,
                      const std::string& after);

}  // namespace suite
