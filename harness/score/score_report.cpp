/*
 * Turns a finished ScoreRun into a text table and into JSON. Both walk the targets and their
 * binaries, wrap a binary's score in a Sums of its own, and so use the same formatting for a
 * binary, a target and the overall sums. Nothing is scored here; precision and recall are derived
 * from the summed counts at the moment they are shown.
 */
#include "score_report.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace suite {

namespace {

using nlohmann::json;

// The result is five characters wide either way: a ratio lies between 0 and 1, so "%5.3f" gives
// text like "0.950", and the dash is padded to match.
std::string figure(const std::optional<double>& f) {
  if (!f) return "    -";
  char text[16];
  std::snprintf(text, sizeof text, "%5.3f", *f);
  return text;
}

// "P 0.950 R 0.864 (19/1/3)": precision, recall, and right/wrong/missed.
std::string cell(const Tally& t) {
  if (!t.scored) return "not given";
  const Counts& c = t.counts;
  return "P " + figure(c.precision()) + " R " + figure(c.recall()) + " (" + std::to_string(c.right) + "/" +
         std::to_string(c.wrong) + "/" + std::to_string(c.missed) + ")";
}

// Text longer than the width is kept whole, so a long name shifts its row's columns instead of
// being cut.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

void line(std::ostream& out, const std::string& name, const Sums& s) {
  // The widths 14, 32 and 32 must equal those of the heading in print_score, or the columns no
  // longer line up.
  out << "  " << padded(name, 14) << padded(cell(s.functions), 32) << padded(cell(s.jump_tables), 32)
      << cell(s.jump_targets) << "\n";
}

json counts_json(const Tally& t) {
  // A null tells a reader of the JSON that no answer gave this kind of fact, which an object of
  // zeros would not.
  if (!t.scored) return nullptr;
  const Counts& c = t.counts;
  auto number = [](const std::optional<double>& f) { return f ? json(*f) : json(nullptr); };
  return {{"right", c.right},
          {"wrong", c.wrong},
          {"missed", c.missed},
          {"precision", number(c.precision())},
          {"recall", number(c.recall())}};
}

json sums_json(const Sums& s) {
  return {{"functions", counts_json(s.functions)},
          {"jump_tables", counts_json(s.jump_tables)},
          {"jump_targets", counts_json(s.jump_targets)}};
}

std::string origins_text(const OriginFilter& f) {
  if (f.origins.empty()) return "functions of every origin";
  std::string text;
  for (const auto& o : f.origins) text += (text.empty() ? "" : ", ") + o;
  return "functions of origin " + text;
}

}  // namespace

void print_score(std::ostream& out, const ScoreRun& run) {
  out << "score: " << origins_text(run.filter) << ", "
      << (run.variant.empty() ? "primary builds" : "build variant " + run.variant)
      << "; P precision, R recall (right/wrong/missed)\n";
  for (const auto& t : run.targets) {
    out << t.target << ": " << t.binaries.size() << " answers from " << t.answers.string() << "\n";
    out << "  " << padded("binary", 14) << padded("function starts", 32) << padded("jump tables", 32)
        << "jump-table targets\n";
    for (const auto& b : t.binaries) {
      // An empty Sums plus one score turns its optional counts into tallies, so missing jump
      // tables show as "not given".
      Sums one;
      one.add(b.score);
      line(out, b.deliverable, one);
    }
    line(out, "[" + t.target + "]", t.sums);
    if (!t.not_answered.empty()) {
      out << "  not answered (not scored):";
      for (const auto& name : t.not_answered) out << " " << name;
      out << "\n";
    }
    for (const auto& name : t.ignored) out << "  ignored " << name << "\n";
  }
  for (const auto& why : run.left_out) out << "left out " << why << "\n";
  out << "overall:\n";
  line(out, "[all]", run.overall);
}

json score_json(const ScoreRun& run) {
  json origins = json::array();
  for (const auto& o : run.filter.origins) origins.push_back(o);
  json targets = json::array();
  for (const auto& t : run.targets) {
    json binaries = json::array();
    for (const auto& b : t.binaries) {
      Sums one;
      one.add(b.score);
      json entry = sums_json(one);
      // The truth file's name for the binary, which can carry a program suffix; "deliverable"
      // below is the suite's own name for it.
      entry["binary"] = b.score.binary;
      entry["deliverable"] = b.deliverable;
      entry["answer"] = b.answer.string();
      entry["truth"] = b.truth.string();
      entry["wrong_starts"] = b.score.wrong_starts;
      entry["missed_starts"] = b.score.missed_starts;
      binaries.push_back(std::move(entry));
    }
    json target = sums_json(t.sums);
    target["target"] = t.target;
    target["answers"] = t.answers.string();
    target["binaries"] = std::move(binaries);
    target["not_answered"] = t.not_answered;
    target["ignored"] = t.ignored;
    targets.push_back(std::move(target));
  }
  return {{"variant", run.variant},
          {"origins", origins},
          {"targets", targets},
          {"left_out", run.left_out},
          {"overall", sums_json(run.overall)}};
}

void write_score_json(const ScoreRun& run, const std::filesystem::path& file) {
  std::ofstream out(file);
  out << score_json(run).dump(2) << "\n";
  // Closing flushes the buffer, so the check after it catches a failed write as well as a file
  // that never opened.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace suite
