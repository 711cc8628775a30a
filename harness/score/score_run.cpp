/*
 * Finds the truth that belongs to each answer and adds up the scores. score_answers checks the
 * variant and origins, then runs score_target for one target or for those with a directory of
 * answers. score_target gathers the answer files and passes each through score_one, which resolves
 * the name, checks the staged binary and its truth file, and calls score_binary. Counts flow
 * upward from binary to target to overall. A bad answer throws and ends the whole run, while stray
 * directory entries and targets without answers are listed.
 */
#include "score_run.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "labels.h"

namespace suite {

namespace fs = std::filesystem;

void Sums::add(const BinaryScore& s) {
  functions.add(s.functions);
  jump_tables.add(s.jump_tables);
  jump_targets.add(s.jump_targets);
}

void Sums::add(const Sums& s) {
  // Tally::add marks its tally as scored, so a kind that was not scored must be passed over here,
  // or the sum would show zeros instead of "not given".
  for (auto [mine, theirs] : {std::pair{&functions, &s.functions}, std::pair{&jump_tables, &s.jump_tables},
                              std::pair{&jump_targets, &s.jump_targets}})
    if (theirs->scored) mine->add(theirs->counts);
}

namespace {

// The deliverable an answer's "binary" names on `info`: its name, or its
// file name with the target's program suffix.
const Deliverable& named_deliverable(const SuiteConfig& config, const TargetInfo& info, const Answer& answer) {
  std::string name = answer.binary;
  // With the suffix ".exe", "argcase1.exe" becomes "argcase1"; a name without the suffix is looked
  // up as it stands.
  if (!info.exe_suffix.empty() && name.ends_with(info.exe_suffix)) name.resize(name.size() - info.exe_suffix.size());
  if (!config.deliverables.count(name))
    throw std::runtime_error("the answer " + answer.path.string() + " is for \"" + answer.binary +
                             "\", which is no binary of the suite (its binaries are the deliverables of test/builds)");
  return config.deliverable(name);
}

ScoredBinary score_one(const SuiteConfig& config, const TargetInfo& info, const std::string& variant,
                       const Answer& answer, const OriginFilter& filter) {
  const Deliverable& d = named_deliverable(config, info, answer);
  const fs::path stage_dir = info.stage_dir_of(variant);
  const fs::path binary = info.staged_binary(d.name, variant);
  const std::string build = build_label(info.target, variant);
  // Checked before the truth is read, so that an answer for a binary not staged gets a message
  // giving the reason.
  if (!fs::exists(binary)) {
    std::string why = d.not_built_on(info.target);
    throw std::runtime_error("the answer " + answer.path.string() + " is for " + d.name + ", which " + build +
                             " does not stage (" + binary.string() + " is missing: " +
                             (why.empty() ? "run ./suite build" : why) + ")");
  }
  Truth truth = read_truth(truth_path(stage_dir, d.name));
  // The truth names the binary by its staged file name, suffix included. A truth file that
  // describes another binary would give plausible but meaningless counts, so it is refused.
  if (truth.binary != binary.filename().string())
    throw std::runtime_error(truth.path.string() + " is the truth of " + truth.binary + ", not of " +
                             binary.filename().string() + " (rebuild it: ./suite build)");
  return ScoredBinary{d.name, answer.path, truth.path, score_binary(truth, answer, filter)};
}

// Every answer of one target: the file, or each *.json file in the directory.
TargetScore score_target(const SuiteConfig& config, const TargetInfo& info, const fs::path& input,
                         const std::string& variant, const OriginFilter& filter) {
  TargetScore t;
  t.target = info.target;
  t.answers = input;
  std::vector<fs::path> files;
  if (fs::is_directory(input)) {
    for (const auto& entry : fs::directory_iterator(input)) {
      const std::string name = entry.path().filename().string();
      // Directories are tested first, so one named "x.json" is ignored too and not read as an
      // answer.
      if (entry.is_directory()) t.ignored.push_back(name + ": a directory");
      else if (entry.path().extension() != ".json") t.ignored.push_back(name + ": not a .json file");
      else files.push_back(entry.path());
    }
    // A directory iterator has no defined order; sorting keeps the report the same from run to
    // run.
    std::sort(t.ignored.begin(), t.ignored.end());
  } else if (fs::is_regular_file(input)) {
    files.push_back(input);
  } else {
    throw std::runtime_error(input.string() + " is neither an answer file nor a directory of them");
  }
  std::map<std::string, ScoredBinary> by_deliverable;
  for (const auto& file : files) {
    ScoredBinary scored = score_one(config, info, variant, read_answer(file), filter);
    // emplace leaves an earlier entry in place, so on a duplicate `it` points to the first answer
    // and the message can name both files. The map also puts the binaries in name order.
    auto [it, added] = by_deliverable.emplace(scored.deliverable, scored);
    if (!added)
      throw std::runtime_error("two answers are for " + scored.deliverable + ": " + it->second.answer.string() +
                               " and " + file.string());
  }
  for (auto& [name, scored] : by_deliverable) {
    t.sums.add(scored.score);
    // The score is moved out after it has been summed. The map's keys stay intact, and the search
    // for unanswered binaries below depends on them.
    t.binaries.push_back(std::move(scored));
  }
  // A single answer file makes no claim to cover the target, so unanswered binaries are listed for
  // a directory alone.
  if (fs::is_directory(input)) {
    const fs::path stage_dir = info.stage_dir_of(variant);
    for (const auto& [name, d] : config.deliverables)
      if (!by_deliverable.count(name) && fs::exists(truth_path(stage_dir, name))) t.not_answered.push_back(name);
  }
  return t;
}

bool has_variant(const TargetInfo& info, const std::string& variant) {
  return variant.empty() || std::find(info.variants.begin(), info.variants.end(), variant) != info.variants.end();
}

}  // namespace

ScoreRun score_answers(const SuiteConfig& config, const std::string& target, const fs::path& input,
                       const std::string& variant, const OriginFilter& filter) {
  ScoreRun run;
  run.variant = variant;
  run.filter = filter;
  if (!variant.empty()) config.variant(variant);  // an unknown variant is refused with the known ones
  // A misspelt origin would match no function and quietly score nothing, so origins are checked
  // before any answer is read.
  for (const auto& origin : filter.origins) {
    const auto& known = truth_origins();
    if (std::find(known.begin(), known.end(), origin) == known.end())
      throw std::runtime_error("no origin \"" + origin + "\" (known: " + truth_origins_text() + ")");
  }
  if (target != "all") {
    const TargetInfo& info = config.target(target);  // an unknown target is refused with the known ones
    if (!has_variant(info, variant)) throw std::runtime_error(target + " has no build variant " + variant);
    run.targets.push_back(score_target(config, info, input, variant, filter));
  } else {
    if (!fs::is_directory(input))
      throw std::runtime_error("with all, " + input.string() + " must be a directory holding one per target");
    for (const auto& info : config.targets) {
      // With "all", a target lacking answers or the variant is left out with its reason; named on
      // its own, a target without the variant is an error.
      if (!fs::is_directory(input / info.target)) run.left_out.push_back(info.target + ": no directory of answers");
      else if (!has_variant(info, variant)) run.left_out.push_back(info.target + ": no build variant " + variant);
      else run.targets.push_back(score_target(config, info, input / info.target, variant, filter));
    }
    if (run.targets.empty())
      throw std::runtime_error(input.string() + " holds no directory named after a target (e.g. " + input.string() +
                               "/mips)");
  }
  // Adds counts, not ratios: 3/0/1 and 2/1/0 make 5/1/1, hence precision 5/6.
  for (const auto& t : run.targets) run.overall.add(t.sums);
  return run;
}

}  // namespace suite
