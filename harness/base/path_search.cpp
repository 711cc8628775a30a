/*
 * Resolves a command word by walking a colon-separated list and testing each candidate with
 * executable_file.
 */
#include "path_search.h"

#include <unistd.h>

#include <cstdlib>

namespace suite {
namespace fs = std::filesystem;

bool executable_file(const fs::path& file) {
  // With an error code the lookup returns false instead of throwing. The type test is needed
  // because access() also grants X_OK on a searchable directory.
  std::error_code error;
  return fs::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_in_path(std::string_view name, std::string_view search_path) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) return fs::path(name);
  // The "<=" gives a trailing ':' its empty entry: for "a:" the second round starts at 2, the
  // size, and yields "". An empty list likewise gets one round.
  for (size_t start = 0; start <= search_path.size();) {
    size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    const std::string_view directory = search_path.substr(start, end - start);
    const fs::path candidate = fs::path(directory.empty() ? "." : directory) / name;
    if (executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<fs::path> find_in_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  return find_in_path(name, path ? std::string_view(path) : kDefaultSearchPath);
}

}  // namespace suite
