// Writes the ground truth beside every binary that a target's stage plans
// staged: each variant's file from the unstripped build of its code and
// the debug build of its deliverable.
#pragma once

#include "stage_plan.h"

#include <filesystem>
#include <vector>

namespace suite {

// `plans`: every stage plan of one staging (the primary build's and its
// variants'), after their binaries are staged. Returns the number of files
// written or found current; throws on any failure.
int write_truth_files(const std::vector<StagePlan>& plans);

}  // namespace suite
