// What the C library's licence (LGPL) asks of a statically linked binary:
// the means to relink it against another C library. For each static build's
// binary, its own object files and archives (as its target's build made
// them, read from the build's stage plan) and the command that links them
// again as it was linked (relink.sh), under relink/<target>/<variant>/<deliverable>/.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "stage_plan.h"

namespace suite {

// Writes `dir` for one binary: its objects, its archives and relink.sh.
// `entry` is its manifest entry (the link flags as recorded, free of the
// build's paths); `planned` the stage plan's entry (where its objects are).
// Throws naming an object the build tree no longer holds.
void write_relink_kit(const std::filesystem::path& dir, const nlohmann::json& entry, const PlannedBinary& planned);

// relink/README.md: what the kits are and how to use one.
std::string relink_readme();

}  // namespace suite
