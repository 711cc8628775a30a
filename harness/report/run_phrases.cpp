/*
 * Builds the sentences about a run from its records and the configuration, as plain text without a
 * final newline.
 */
#include "run_phrases.h"

namespace suite {

std::string runs_text(const std::vector<TestRun>& runs) {
  auto one = [](const TestRun& r) {
    // The shard appears only when recorded, as in "(shard 2/4)".
    return r.id + (r.shard.empty() ? "" : " (shard " + r.shard + ")") + ", started " + r.started +
           (r.full ? ", a full run" : ", a quick run (./suite test --all: a full run)");
  };
  if (runs.size() == 1) return "run " + one(runs.front());
  std::string text = std::to_string(runs.size()) + " runs merged:";
  // Two runs read "2 runs merged: A; B": a space before the first, semicolons between the rest.
  for (size_t i = 0; i < runs.size(); ++i) text += (i ? "; " : " ") + one(runs[i]);
  return text;
}

std::string left_to_full_text(const SuiteConfig& config) {
  std::string targets;
  for (const auto& t : config.targets) {
    if (t.full_build_variants.empty()) continue;
    targets += (targets.empty() ? "" : ", ") + t.target + " (" + std::to_string(t.full_build_variants.size()) + ")";
  }
  // Empty when no target leaves variants out, so a caller can drop the sentence.
  if (targets.empty()) return "";
  return "left to full builds and runs (./suite build --all, ./suite test --all), as their declarations say: "
         "the build variants of " + targets;
}

}  // namespace suite
