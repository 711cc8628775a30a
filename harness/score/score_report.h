// What `score` prints and writes: a line per binary with the precision and
// recall of its function starts (and jump tables and their targets, where
// the answer gives them), a line per target and one over all; the same as
// JSON, with each binary's wrong and missed starts.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "score_run.h"

namespace suite {

void print_score(std::ostream& out, const ScoreRun& run);
nlohmann::json score_json(const ScoreRun& run);
void write_score_json(const ScoreRun& run, const std::filesystem::path& file);

}  // namespace suite
