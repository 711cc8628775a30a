// Writes a release from what is staged, rebuilding nothing: the release
// directory (release.json, SHA256SUMS, the shared files, every target's
// staged builds with their licences.json, run-time libraries, the
// copyright files of the packages they contain and the static builds'
// relink kits) and its archives: one per target and one of the whole.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace suite {

struct ReleaseRequest {
  std::filesystem::path out;         // the directory the release and its archives go in
  std::vector<std::string> targets;  // empty: every target that is staged
};

struct WrittenRelease {
  std::string name;
  std::filesystem::path dir;                  // out/<name>
  std::vector<std::filesystem::path> archives;
};

// Prints its progress and what it wrote to `out`. Throws naming the file
// or fact that stops it (a manifest entry with no file, a binary with no
// entry, a library no package holds, ...).
WrittenRelease write_release(const std::filesystem::path& config_file, const ReleaseRequest& request,
                             std::ostream& out);

}  // namespace suite
