// A release as the checker finds it: the directory it sits in, and that
// directory's index (release.json): the release's name, its targets with
// their emulators and the count of each build's binaries, and the suite's
// configuration with every path relative to the release.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "checksums.h"      // kChecksumsFile
#include "release_index.h"  // kIndexFile, kResultsDir

namespace suite {


// The running program: where /proc/self/exe points, or, where there is no
// /proc (a bare root), `argv0` made absolute. The release is its directory.
std::filesystem::path running_program(const char* argv0);

// The index at `root`; throws std::runtime_error naming the file when it is
// missing or not JSON.
nlohmann::json read_release_index(const std::filesystem::path& root);

}  // namespace suite
