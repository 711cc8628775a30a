/*
 * Counts how an answer's addresses match the truth's as right, wrong and missed. score_binary
 * splits the truth's starts and jumps by whether the filter counts their origin, lets compare do
 * the counting, then goes through the targets jump by jump. Tally::add sums such counts over
 * binaries. Precision and recall are worked out from the counts on request, so a summed figure
 * weighs facts, not binaries.
 */
#include "score.h"

#include <map>

namespace suite {

std::optional<double> Counts::precision() const {
  if (right + wrong == 0) return std::nullopt;
  return double(right) / double(right + wrong);
}

std::optional<double> Counts::recall() const {
  if (right + missed == 0) return std::nullopt;
  return double(right) / double(right + missed);
}

Counts& Counts::operator+=(const Counts& other) {
  right += other.right;
  wrong += other.wrong;
  missed += other.missed;
  return *this;
}

void Tally::add(const std::optional<Counts>& c) {
  if (!c) return;
  // Set even when the counts are all zero: an answer with an empty table list is scored, one
  // without the list is not.
  scored = true;
  counts += *c;
}

namespace {

// Compares what was given with what is true; a given element in `ignored`
// (a fact of an origin not scored) counts neither way.
Counts compare(const std::set<std::uint64_t>& given, const std::set<std::uint64_t>& truth,
               const std::set<std::uint64_t>& ignored, std::vector<std::uint64_t>* wrong_list = nullptr,
               std::vector<std::uint64_t>* missed_list = nullptr) {
  Counts c;
  for (std::uint64_t a : given) {
    if (truth.count(a)) ++c.right;
    else if (!ignored.count(a)) {
      ++c.wrong;
      if (wrong_list) wrong_list->push_back(a);
    }
  }
  for (std::uint64_t a : truth) {
    if (given.count(a)) continue;
    ++c.missed;
    if (missed_list) missed_list->push_back(a);
  }
  return c;
}

}  // namespace

BinaryScore score_binary(const Truth& truth, const Answer& answer, const OriginFilter& filter) {
  BinaryScore score;
  score.binary = truth.binary;
  // Several names may share a start (aliases): a start is one fact. One
  // that any counted function has is counted.
  std::set<std::uint64_t> starts, other_starts;
  for (const auto& f : truth.functions) (filter.counts(f.origin) ? starts : other_starts).insert(f.start);
  for (std::uint64_t s : starts) other_starts.erase(s);
  score.functions = compare(answer.functions, starts, other_starts, &score.wrong_starts, &score.missed_starts);

  if (!answer.jump_tables) return score;
  std::map<std::uint64_t, std::set<std::uint64_t>> tables;
  std::set<std::uint64_t> other_jumps;
  for (const auto& t : truth.jump_tables) {
    const TruthFunction* owner = truth.owner(t);
    // A table without an owner goes to the uncounted jumps, even when the filter names no origin.
    // Tables at one jump merge their targets, and repeats collapse: 4124, 4132, 4140, 4132 become
    // three.
    if (owner && filter.counts(owner->origin)) tables[t.jump].insert(t.targets.begin(), t.targets.end());
    else other_jumps.insert(t.jump);
  }
  std::set<std::uint64_t> given_jumps, true_jumps;
  for (const auto& [jump, targets] : *answer.jump_tables) given_jumps.insert(jump);
  for (const auto& [jump, targets] : tables) true_jumps.insert(jump);
  // Without this, a jump in both sets would be skipped by the target loop below although its table
  // counts.
  for (std::uint64_t j : true_jumps) other_jumps.erase(j);
  score.jump_tables = compare(given_jumps, true_jumps, other_jumps);

  Counts targets;
  for (const auto& [jump, given] : *answer.jump_tables) {
    if (other_jumps.count(jump)) continue;
    auto it = tables.find(jump);
    targets += compare(given, it == tables.end() ? std::set<std::uint64_t>{} : it->second, {});
  }
  // The loop above sees given jumps alone; a counted table that was not given adds its whole
  // target set as missed.
  for (const auto& [jump, truth_targets] : tables)
    if (!answer.jump_tables->count(jump)) targets.missed += truth_targets.size();
  score.jump_targets = targets;
  return score;
}

}  // namespace suite
