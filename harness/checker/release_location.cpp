/*
 * Finds the running program and parses the index of the release, each read error naming the index
 * file.
 */
#include "release_location.h"

#include <fstream>
#include <stdexcept>

namespace suite {

namespace fs = std::filesystem;

fs::path running_program(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // No link is resolved on this path, and a relative `argv0` counts from the current directory:
  // `./check` run in /r gives /r/check.
  return error ? fs::absolute(argv0).lexically_normal() : self;
}

nlohmann::json read_release_index(const fs::path& root) {
  const fs::path file = root / kIndexFile;
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + " is missing: the checker reads the release it sits in");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

}  // namespace suite
