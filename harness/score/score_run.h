// One run of `score`: each answer of a user's tool matched with the truth
// file of the binary it names, on one target or on several, and scored;
// the sums per target and over all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "score.h"
#include "suite_config.h"

namespace suite {

struct ScoredBinary {
  std::string deliverable;
  std::filesystem::path answer, truth;
  BinaryScore score;
};

struct Sums {
  Tally functions, jump_tables, jump_targets;
  void add(const BinaryScore& s);
  void add(const Sums& s);
};

struct TargetScore {
  std::string target;
  std::filesystem::path answers;      // the answer file or directory read
  std::vector<ScoredBinary> binaries;  // in deliverable order
  // Binaries of the build that have a truth file but no answer: listed, not scored.
  std::vector<std::string> not_answered;
  std::vector<std::string> ignored;  // names in the directory that are not answers, and why
  Sums sums;
};

struct ScoreRun {
  std::string variant;  // "": the primary builds
  OriginFilter filter;
  std::vector<TargetScore> targets;
  std::vector<std::string> left_out;  // targets not scored, and why
  Sums overall;
};

// Scores `input` (an answer file, or a directory of them) for `target`'s
// binaries of `variant`, or with target "all" a directory holding a
// directory of answers per target (input/<target>/). Throws, saying what to
// do, on a missing truth file, an answer naming a binary the build does not
// stage, two answers for one binary, or a malformed answer.
ScoreRun score_answers(const SuiteConfig& config, const std::string& target, const std::filesystem::path& input,
                       const std::string& variant, const OriginFilter& filter);

}  // namespace suite
