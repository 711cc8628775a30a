// README.md of a release: what is in it, how to check it and run it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

// From the release's index; `checkers` are the checker programs it holds.
std::string release_readme(const nlohmann::json& index, const std::vector<std::string>& checkers);

}  // namespace suite
