/*
 * Reports finished round trips three ways: console text, a JSON document and an exit status. All
 * three take the same list of targets and rely on the counts that each round and target computes
 * for itself, so they agree on what is re-executable. Excluded deliverables are listed but stay
 * out of every total. A target that was not run has no rounds and adds zero to both sides of the
 * overall rate.
 */
#include "roundtrip_report.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "verify_json.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

// 100.0 makes the division floating point: 2 of 3 gives "66.7%". A zero whole is answered in
// words, before it can divide.
std::string percent(int part, int whole) {
  if (whole == 0) return "nothing to count";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * part / whole);
  return text;
}

// A fraction, not a percentage: 2 of 3 gives 0.666..., and a zero whole gives null, so a reader
// can tell "no rate" from a rate of 0.
nlohmann::json rate(int part, int whole) {
  return whole == 0 ? nlohmann::json(nullptr) : nlohmann::json(static_cast<double>(part) / whole);
}

std::string rate_line(const std::string& where, int part, int whole) {
  return where + ": " + std::to_string(part) + " of " + std::to_string(whole) + " re-executable (" +
         percent(part, whole) + ")";
}

}  // namespace

// Skipped cases are outside the "of" number: 18 passed, 1 failed and 1 skipped reads "passes 18 of
// 19 cases (1 skipped)".
std::string round_line(const DeliverableRound& r) {
  std::ostringstream line;
  line << std::left << std::setw(14) << r.deliverable << " ";
  switch (r.result) {
    case DeliverableRound::Result::not_produced: line << "not produced: " << r.why; break;
    case DeliverableRound::Result::does_not_compile: line << "does not compile: " << r.why; break;
    case DeliverableRound::Result::ran:
      if (r.verdict.result == BinaryVerdict::Result::error)
        line << "cases not run: " << r.verdict.error;
      else
        line << "passes " << r.passed() << " of " << r.cases() << " cases"
             << (r.verdict.outcome.skipped ? " (" + std::to_string(r.verdict.outcome.skipped) + " skipped)" : "");
      break;
  }
  return line.str();
}

void print_roundtrip(std::ostream& out, const std::vector<TargetRound>& targets) {
  int all = 0, good = 0;
  for (const auto& t : targets) {
    out << "\n" << t.target << (t.binaries_from.empty() ? "" : " (decompiled from " + t.binaries_from + ")") << ":\n";
    if (!t.not_run.empty()) {
      out << "  not run: " << t.not_run << "\n";
      continue;
    }
    for (const auto& r : t.rounds) out << "  " << (r.reexecutable() ? "ok    " : "NOT   ") << round_line(r) << "\n";
    for (const auto& e : t.excluded) out << "  excluded " << e.deliverable << ": " << e.why << "\n";
    out << rate_line(t.target, t.reexecutable(), t.total()) << "\n";
    all += t.total();
    good += t.reexecutable();
  }
  // The overall rate pools the deliverables instead of averaging the targets' rates: 1 of 2 and 3
  // of 8 give 4 of 10, 40.0%. With one target it would only repeat that target's line.
  if (targets.size() > 1) out << "\n" << rate_line("overall", good, all) << "\n";
}

nlohmann::json roundtrip_json(const std::vector<TargetRound>& targets, const RoundtripOptions& options) {
  using nlohmann::json;
  json out;
  out["input"] = options.decompiler ? json{{"decompiler", options.decompiler->words}}
                                    : json{{"sources", options.sources.string()}};
  json list = json::array();
  int all = 0, good = 0;
  for (const auto& t : targets) {
    json target = {{"target", t.target}};
    if (!t.binaries_from.empty()) target["binaries_from"] = t.binaries_from;
    // Unlike the console text, a target that was not run goes on through the steps below, so its
    // entry has the same keys, with empty lists, zero counts and a null rate.
    if (!t.not_run.empty()) target["not_run"] = t.not_run;
    json rounds = json::array();
    for (const auto& r : t.rounds) {
      json d = {{"deliverable", r.deliverable}, {"result", result_name(r.result)}, {"reexecutable", r.reexecutable()},
                {"passed", r.passed()}, {"cases", r.cases()}};
      if (!r.why.empty()) d["why"] = r.why;
      if (!r.log.empty()) d["log"] = r.log;
      if (!r.binary.empty()) d["binary"] = r.binary.string();
      if (r.result != DeliverableRound::Result::not_produced) d["source"] = r.source.string();
      if (r.result == DeliverableRound::Result::ran) {
        d["program"] = r.program.string();
        d["verify"] = verdict_json(r.verdict);
      }
      rounds.push_back(std::move(d));
    }
    target["deliverables"] = rounds;
    json excluded = json::array();
    for (const auto& e : t.excluded) excluded.push_back({{"deliverable", e.deliverable}, {"why", e.why}});
    target["excluded"] = excluded;
    target["reexecutable"] = t.reexecutable();
    target["total"] = t.total();
    target["rate"] = rate(t.reexecutable(), t.total());
    all += t.total();
    good += t.reexecutable();
    list.push_back(std::move(target));
  }
  out["targets"] = list;
  out["overall"] = {{"reexecutable", good}, {"total", all}, {"rate", rate(good, all)}};
  return out;
}

void write_roundtrip_json(const std::vector<TargetRound>& targets, const RoundtripOptions& options,
                          const fs::path& file) {
  // A bare file name has an empty parent path, which is no directory to create.
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // Invalid UTF-8 in a program's output or a decompiler's log is replaced
  // rather than refused.
  out << roundtrip_json(targets, options).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  // Closing flushes the buffer, so the check after it catches a failed open, write or flush alike.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Returns 1 as soon as one target has a deliverable that is not re-executable. A target with no
// rounds compares 0 with 0 and does not fail the run.
int roundtrip_exit_status(const std::vector<TargetRound>& targets) {
  for (const auto& t : targets)
    if (t.reexecutable() != t.total()) return 1;
  return 0;
}

}  // namespace suite
