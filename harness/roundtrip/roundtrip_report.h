// How the round trip reports: a line per deliverable and the
// re-executability rate per target and over all of them, as text, and every
// detail as JSON.
//
// JSON: {"input": {"sources": DIR} or {"decompiler": [WORDS...]},
// "targets": [{"target", "binaries_from" (with a decompiler), "not_run" (why a
// whole target was left out, if it was), "deliverables": [{"deliverable",
// "result" ("not_produced", "does_not_compile" or "ran"), "reexecutable",
// "passed", "cases" (cases run, skipped ones aside), "why" (not produced or
// not compiled), "log" (the decompiler's or compiler's messages), "binary",
// "source", "program", "verify" (when it ran: verify's own object for the
// program, every failed case with its detail)}], "excluded": [{"deliverable",
// "why"}], "reexecutable", "total", "rate"}], "overall": {"reexecutable",
// "total", "rate"}}. A rate is a fraction from 0 to 1 (null with nothing to count).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "roundtrip.h"

namespace suite {

// "argcase1    passes 20 of 20 cases", "bigcompare  does not compile: ...".
std::string round_line(const DeliverableRound& r);

// Each target's deliverables, exclusions and rate, then the overall rate.
void print_roundtrip(std::ostream& out, const std::vector<TargetRound>& targets);

nlohmann::json roundtrip_json(const std::vector<TargetRound>& targets, const RoundtripOptions& options);
void write_roundtrip_json(const std::vector<TargetRound>& targets, const RoundtripOptions& options,
                          const std::filesystem::path& file);

// 0 when every deliverable of every target that ran is re-executable, else 1.
int roundtrip_exit_status(const std::vector<TargetRound>& targets);

}  // namespace suite
