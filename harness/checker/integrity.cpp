#include "integrity.h"

#include <fstream>
#include <map>
#include <set>

#include "manifest.h"
#include "release_location.h"
#include "sha256.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// SHA256SUMS: "<hex>  <path>" a line, by path. A line that does not read
// so is a fault of its own.
std::map<std::string, std::string> listed_sums(const fs::path& file, std::vector<std::string>& problems) {
  std::map<std::string, std::string> sums;
  std::ifstream in(file);
  if (!in) {
    problems.push_back("missing: " + std::string(kChecksumsFile) + " (the list of the release's files)");
    return sums;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto entry = checksum_line(line);
    if (!entry) {
      problems.push_back("malformed: " + std::string(kChecksumsFile) + ":" + std::to_string(number));
      continue;
    }
    sums[entry->first] = entry->second;
  }
  return sums;
}

// Every file under `root` by its path from there, but the list itself and
// what the checker's runs leave.
std::set<std::string> present_files(const fs::path& root) {
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = fs::relative(it->path(), root).generic_string();
    if (it.depth() == 0 && it->is_directory() && path == kResultsDir) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory() && !it->is_symlink()) continue;
    if (path != kChecksumsFile) files.insert(path);
  }
  return files;
}

// What a build's directory holds: the binaries its manifest lists that are
// there, and their bytes.
std::pair<std::size_t, std::uintmax_t> build_contents(const fs::path& dir, const std::string& exe_suffix) {
  std::pair<std::size_t, std::uintmax_t> found{0, 0};
  std::optional<Manifest> manifest;
  try {
    manifest = Manifest::read(dir);
  } catch (const std::runtime_error&) {
    return found;  // unreadable: no binary counts, and the count says so
  }
  if (!manifest) return found;
  for (const auto& entry : manifest->binaries()) {
    std::error_code error;
    const auto size = fs::file_size(dir / (entry.value(manifest_key::deliverable, "") + exe_suffix), error);
    if (error) continue;
    ++found.first;
    found.second += size;
  }
  return found;
}

// The file's SHA-256, or false when it cannot be read (as good as altered).
bool read_sum(const fs::path& file, std::string& sum) {
  try {
    sum = sha256_file(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string count_text(std::size_t binaries, std::uintmax_t bytes) {
  return std::to_string(binaries) + " binaries of " + std::to_string(bytes) + " bytes";
}

// Each target's builds against the counts the index gives.
void check_counts(const fs::path& root, const nlohmann::json& index, std::vector<std::string>& problems) {
  if (!index.contains("targets")) return;
  std::map<std::string, std::string> suffix;
  if (index.contains("config"))
    for (const auto& t : index.at("config").at("targets"))
      suffix[t.value("target", "")] = t.value("exe_suffix", "");
  for (const auto& [target, facts] : index.at("targets").items()) {
    const auto builds = facts.value("builds", nlohmann::json::object());
    for (const auto& [build, counts] : builds.items()) {
      const fs::path dir = build.empty() ? root / "targets" / target : root / "targets" / target / build;
      const auto [binaries, bytes] = build_contents(dir, suffix[target]);
      const std::size_t want_binaries = counts.value("binaries", std::size_t{0});
      const std::uintmax_t want_bytes = counts.value("bytes", std::uintmax_t{0});
      if (binaries != want_binaries || bytes != want_bytes)
        problems.push_back("count: " + fs::relative(dir, root).generic_string() + " holds " +
                           count_text(binaries, bytes) + ", " + kIndexFile + " says " +
                           count_text(want_binaries, want_bytes));
    }
  }
}

}  // namespace

std::vector<std::string> integrity_problems(const fs::path& root, const nlohmann::json& index) {
  std::vector<std::string> problems;
  const auto sums = listed_sums(root / kChecksumsFile, problems);
  const auto files = present_files(root);
  for (const auto& [path, sum] : sums) {
    if (!files.contains(path)) problems.push_back("missing: " + path);
    else if (std::string now; !read_sum(root / path, now) || now != sum) problems.push_back("altered: " + path);
  }
  for (const auto& path : files)
    if (!sums.contains(path)) problems.push_back("extra: " + path);
  try {
    check_counts(root, index, problems);
  } catch (const nlohmann::json::exception& e) {
    problems.push_back(std::string("malformed: ") + kIndexFile + " (" + e.what() + ")");
  }
  return problems;
}

}  // namespace suite
