// Whether a release is as it was made: every file that SHA256SUMS lists is
// there with that content, no other file is (but what the checker's own
// runs leave under results/), and each target's builds hold as many
// binaries, of as many bytes, as release.json says.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

// The exit status of a command on a release that fails the check.
inline constexpr int kIntegrityStatus = 3;

// One line per fault, each naming its file ("missing: ...", "extra: ...",
// "altered: ...", "count: ..."): the listed files in path order, then the
// extra ones, then the counts; empty when the release is whole.
std::vector<std::string> integrity_problems(const std::filesystem::path& root, const nlohmann::json& index);

}  // namespace suite
