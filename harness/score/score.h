// Scoring a user's tool against a binary's ground truth: how many of the
// function starts (and, where the answer gives them, jump tables and their
// targets) it found, and how many of those it gave are wrong, as counts,
// precision and recall, per binary and summed over many.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "answer.h"
#include "truth_file.h"

namespace suite {

// True positives (given and right), false positives (given, not in the
// truth) and false negatives (in the truth, not given).
struct Counts {
  std::uint64_t right = 0, wrong = 0, missed = 0;
  // right / (right + wrong); nullopt when nothing was given.
  std::optional<double> precision() const;
  // right / (right + missed); nullopt when the truth holds nothing.
  std::optional<double> recall() const;
  Counts& operator+=(const Counts& other);
};

// Scores of one kind of fact, summed over binaries; `scored` is false when
// no answer gave that kind (jump tables are optional).
struct Tally {
  bool scored = false;
  Counts counts;
  void add(const std::optional<Counts>& c);
};

// The functions that count: those of the origins named (truth_origins();
// empty: every origin). An address given that is the start of a function of
// another origin is neither right nor wrong: it is not scored.
struct OriginFilter {
  std::set<std::string> origins;
  bool counts(const std::string& origin) const { return origins.empty() || origins.count(origin); }
};

struct BinaryScore {
  std::string binary;  // as the truth file names it
  Counts functions;
  std::vector<std::uint64_t> wrong_starts, missed_starts;  // in address order
  // Jump tables found (by the address of their indirect jump), and the
  // targets given for them: a target of a table that is not in the truth is
  // wrong, a target of a table not found is missed. Both nullopt when the
  // answer gives no jump tables.
  std::optional<Counts> jump_tables, jump_targets;
};

BinaryScore score_binary(const Truth& truth, const Answer& answer, const OriginFilter& filter);

}  // namespace suite
