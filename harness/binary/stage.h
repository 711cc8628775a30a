// Stages a target's freshly built binaries at test/<target>/<deliverable>
// (with the target's program suffix, such as .exe) and writes
// test/<target>/manifest.json: for each binary its source and the source's
// hash, the compiler and its exact version, every flag, its own hash and size, and
// the symbols that its source defines with their linkage, size (where the
// format records one) and section; for ELF whether it is PIE, static or
// stripped, the libraries it needs, the names it imports and the DWARF
// version of its debug information (null: none); for PE its subsystem,
// whether it may load at any base, the names it imports from each DLL and
// its sections.
#pragma once

#include "stage_plan.h"

#include <filesystem>

namespace suite {

// `plan` is the stage-plan.json that the target's CMake build writes, as
// read_stage_plan read it. Returns the number of binaries staged; throws on
// any failure. The tools' output about the binaries is read through the
// read cache in use (use_read_cache: the plan's), and plans may be staged
// at once.
int stage_target(const StagePlan& plan);

}  // namespace suite
