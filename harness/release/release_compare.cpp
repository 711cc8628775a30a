/*
 * Compares releases by their checksum lists alone, so no binary is opened or hashed again. One
 * pass over the later list finds what is new or different, and a second over the earlier list
 * finds what has gone. Each path is classed by its prefix and file name.
 */
#include "release_compare.h"

#include <ostream>

#include "checksums.h"
#include "release_index.h"

namespace suite {

namespace {

// Record files lie beside the binaries under targets/, so the prefix alone is not enough:
// targets/t/changed is a binary, targets/t/changed.truth.json is not.
bool is_binary(const std::string& path) {
  return path.starts_with("targets/") && !is_record_file(std::filesystem::path(path).filename().string());
}

}  // namespace

bool is_release(const std::filesystem::path& dir, std::string& why) {
  // Stops at the first file that is missing, so why names one file even when both are; on success
  // why is left as it was.
  for (const char* f : {kIndexFile, kChecksumsFile})
    if (!std::filesystem::is_regular_file(dir / f)) {
      why = dir.string() + " is not a release: it has no " + f +
            " (give a release directory, or the -all archive unpacked: its corpus-<version>-<commit>/ directory)";
      return false;
    }
  return true;
}

ReleaseDifference compare_releases(const std::filesystem::path& before, const std::filesystem::path& after) {
  const auto a = read_checksums(before / kChecksumsFile);
  const auto b = read_checksums(after / kChecksumsFile);
  ReleaseDifference d;
  for (const auto& [path, hash] : b) {
    auto it = a.find(path);
    bool differs = it == a.end() || it->second != hash;
    if (path.starts_with("cases/") && differs) d.cases_changed.push_back(path);
    if (!is_binary(path)) continue;
    if (it == a.end()) d.added.push_back(path);
    else if (it->second != hash) d.changed.push_back(path);
  }
  for (const auto& [path, hash] : a) {
    if (b.count(path)) continue;
    if (path.starts_with("cases/")) d.cases_changed.push_back(path);
    if (is_binary(path)) d.removed.push_back(path);
  }
  // Both passes append to this list, so tables that are gone would otherwise follow all the
  // others; each binary list is filled by one pass.
  std::sort(d.cases_changed.begin(), d.cases_changed.end());
  return d;
}

void print_difference(std::ostream& out, const ReleaseDifference& d, const std::string& before,
                      const std::string& after) {
  out << "release: " << before << " -> " << after << ": " << d.added.size() << " binaries added, " << d.removed.size()
      << " removed, " << d.changed.size() << " changed; " << d.cases_changed.size() << " case tables changed\n";
  auto list = [&](const char* what, const std::vector<std::string>& paths) {
    for (const auto& p : paths) out << "  " << what << " " << p << "\n";
  };
  list("added  ", d.added);
  list("removed", d.removed);
  list("changed", d.changed);
  list("case table changed", d.cases_changed);
}

}  // namespace suite
