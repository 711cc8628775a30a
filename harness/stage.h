// Stages a target's freshly built binaries at test/<target>/<deliverable>
// and writes test/<target>/manifest.json: for each binary its source and the
// source's hash, the compiler and its exact version, every flag, whether it
// is PIE, static or stripped, its own hash and size, the libraries it needs, and the
// symbols that its source defines with their linkage, size and section.
#pragma once

#include <filesystem>

namespace suite {

// `plan` is the stage-plan.json that the target's CMake build writes.
// Returns the number of binaries staged; throws on any failure.
int stage_target(const std::filesystem::path& plan);

}  // namespace suite
