/*
 * Compares two results of verify --json, this run's and an earlier one's, case by case. cases_of
 * flattens each into labelled names with a simplified outcome, compare_with_baseline looks this
 * run's names up among the baseline's and sorts them into newly failing, newly passing, unchanged
 * and other, and the last two functions give that result as text or JSON.
 */
#include "baseline.h"

#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "case_runner.h"
#include "labels.h"
#include "verify_dir.h"

namespace suite {
using nlohmann::json;

namespace {

// The first three come from ran_as or cases_of; absent is used only in compare_with_baseline, for
// a name that the baseline lacks.
enum class Ran { pass, fail, skipped, absent };

// A case's result as the program gave it: an expected failure is a
// failure and an unexpected pass a pass here.
Ran ran_as(const std::string& spelling) {
  const std::optional<CaseStatus> status = parse_case_status(spelling);
  if (status == CaseStatus::pass || status == CaseStatus::unexpected_pass) return Ran::pass;
  if (status == CaseStatus::fail || status == CaseStatus::expected_fail) return Ran::fail;
  // Also taken for a spelling that parse_case_status does not know, since an empty optional equals
  // none of the statuses above.
  return Ran::skipped;
}

// "target[/variant]/deliverable: case" -> how it ran, in the order of the run.
std::vector<std::pair<std::string, Ran>> cases_of(const json& run, const std::filesystem::path& file) {
  std::vector<std::pair<std::string, Ran>> out;
  for (const auto& b : run.at("binaries")) {
    const std::string where = run_label(b.at("target").get<std::string>(), b.value("variant", ""),
                                        b.at("deliverable").get<std::string>());
    // A binary that ended in error stands as one failed entry, "(binary)", and its cases, if it
    // has any, are not read.
    if (parse_result_name(b.at("result").get<std::string>()) == BinaryVerdict::Result::error) {
      out.emplace_back(where + ": (binary)", Ran::fail);
      continue;
    }
    if (!b.contains("cases"))
      throw std::runtime_error(file.string() + ": " + where +
                               " has no per-case results (\"cases\"): make the baseline again with this version's "
                               "verify --json");
    for (const auto& c : b.at("cases"))
      out.emplace_back(where + ": " + c.at("name").get<std::string>(), ran_as(c.at("result").get<std::string>()));
  }
  // A missing binary gets the same "(binary)" ending, as a failure, so its absence shows up in the
  // comparison. The key itself may be left out.
  for (const auto& m : run.value("missing", json::array())) {
    out.emplace_back(run.at("target").get<std::string>() + "/" + m.get<std::string>() + ": (binary)", Ran::fail);
  }
  return out;
}

}  // namespace

// Walks this run's names, so a case that only the baseline has adds to no count. A new case that
// fails is newly failing, while a new case that passes is an other change, because newly passing
// needs a failure before. A case that went from expected failure to failure is unchanged, as
// ran_as maps both to fail.
BaselineComparison compare_with_baseline(const json& now, const json& baseline, const std::filesystem::path& file) {
  BaselineComparison c;
  c.file = file;
  std::map<std::string, Ran> before;
  try {
    // If a name occurs twice in the baseline, the later entry wins.
    for (auto& [name, ran] : cases_of(baseline, file)) before[name] = ran;
  } catch (const json::exception& e) {
    // Only JSON errors are reworded here; the error of cases_of about absent per-case results
    // passes through as it is.
    throw std::runtime_error(file.string() + ": not the JSON of verify --json: " + e.what());
  }
  // "this run" takes the place of a file path in any error message of cases_of.
  for (const auto& [name, ran] : cases_of(now, "this run")) {
    auto it = before.find(name);
    const Ran then = it == before.end() ? Ran::absent : it->second;
    if (ran == then) ++c.unchanged;
    else if (ran == Ran::fail) c.newly_failing.push_back(name);
    else if (ran == Ran::pass && then == Ran::fail) c.newly_passing.push_back(name);
    else ++c.other_changes;
  }
  return c;
}

// Failure to open and failure to parse give separate messages, both naming the file; the shape of
// the JSON is checked later, in cases_of.
BaselineComparison compare_with_baseline_file(const json& now, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the baseline");
  json baseline;
  try {
    baseline = json::parse(in);
  } catch (const json::parse_error& e) {
    throw std::runtime_error(file.string() + ": the baseline is not JSON: " + e.what());
  }
  return compare_with_baseline(now, baseline, file);
}

void print_baseline(std::ostream& out, const BaselineComparison& c) {
  out << "\n";
  for (const auto& name : c.newly_failing) out << "NEWLY FAILING  " << name << "\n";
  for (const auto& name : c.newly_passing) out << "newly passing  " << name << "\n";
  out << "against the baseline " << c.file.string() << ": " << c.newly_failing.size() << " newly failing, "
      << c.newly_passing.size() << " newly passing, " << c.unchanged << " unchanged";
  // Left out of the summary when zero.
  if (c.other_changes) out << ", " << c.other_changes << " run in one and skipped (or absent) in the other";
  out << "\n";
}

json baseline_json(const BaselineComparison& c) {
  return {{"file", c.file.string()},
          {"newly_failing", c.newly_failing},
          {"newly_passing", c.newly_passing},
          {"unchanged", c.unchanged},
          {"other_changes", c.other_changes}};
}

}  // namespace suite
