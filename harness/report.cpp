/*
 * Prints a table of deliverables against targets, its footnotes and the test totals. print_report
 * loads the JSON results into a map keyed by deliverable and target, then walks the configured
 * names and looks up each cell. The totals come from count_junit and the JUnit file alone, so they
 * need not add up to the table.
 */
#include "report.h"

#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <stdexcept>


namespace suite {

TestCounts count_junit(const std::filesystem::path& junit) {
  pugi::xml_document doc;
  if (auto parsed = doc.load_file(junit.c_str()); !parsed)
    throw std::runtime_error("cannot read " + junit.string() + ": " + parsed.description());
  TestCounts counts;
  for (const auto& node : doc.select_nodes("//testcase")) {
    pugi::xml_node tc = node.node();
    std::string status = tc.attribute("status").value();
    // Failure is tested first, so a case marked both failed and skipped counts as failed. A case
    // with no such mark, or no status at all, falls through to passed.
    if (tc.child("failure") || tc.child("error") || status == "fail") {
      ++counts.failed;
    } else if (tc.child("skipped") || status == "notrun" || status == "disabled") {
      ++counts.skipped;
    } else {
      ++counts.passed;
    }
  }
  return counts;
}

TestCounts print_report(std::ostream& out, const SuiteConfig& config, const std::filesystem::path& junit) {
  const auto& declarations = config.deliverables;
  std::vector<std::string> targets;
  for (const auto& t : config.targets) targets.push_back(t.target);
  std::map<std::pair<std::string, std::string>, nlohmann::json> results;
  const auto& dir = config.results_dir;
  // Without the directory the map stays empty and each cell prints as "-".
  if (std::filesystem::is_directory(dir)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      auto j = nlohmann::json::parse(in);
      // When two files name the same pair, the one visited later wins, and the iterator promises
      // no order. A file that does not parse or lacks either key throws and ends the report.
      results[{j.at("deliverable"), j.at("target")}] = j;
    }
  }

  size_t width = 12;
  for (const auto& [name, d] : declarations) width = std::max(width, name.size() + 2);
  out << "\n" << std::left << std::setw(static_cast<int>(width)) << "deliverable";
  int column = 9;
  // The longest name plus two spaces sets the width: a 12-character target gives 14.
  for (const auto& t : targets) column = std::max(column, static_cast<int>(t.size()) + 2);
  for (const auto& t : targets) out << std::setw(column) << t;
  out << "\n";
  std::map<std::string, int> reasons;  // reason -> footnote number
  std::vector<std::string> notes;
  for (const auto& [name, d] : declarations) {
    out << std::setw(static_cast<int>(width)) << name;
    for (const auto& t : targets) {
      std::string cell = "-";
      if (auto it = results.find({name, t}); it != results.end()) {
        std::string status = it->second.at("status");
        if (status == "skipped") {
          std::string reason = it->second.at("summary");
          // A reason seen before is not inserted again, and `pos` leads to its existing number.
          // Reasons A, B, A get 1, 2, 1, and `notes` grows in step, so notes[i] belongs to
          // footnote i + 1.
          auto [pos, added] = reasons.emplace(reason, static_cast<int>(reasons.size()) + 1);
          if (added) notes.push_back(reason);
          cell = "skip[" + std::to_string(pos->second) + "]";
        } else {
          cell = status == "pass" ? "pass" : "FAIL";
        }
      }
      out << std::setw(column) << cell;
    }
    out << "\n";
  }
  for (size_t i = 0; i < notes.size(); ++i) out << "  [" << i + 1 << "] skipped: " << notes[i] << "\n";
  for (const auto& [key, j] : results)
    if (j.contains("narrowed"))
      for (const auto& n : j.at("narrowed"))
        out << "  narrowed on " << key.second << "/" << key.first << ": " << n.value("shape", std::string()) << ": "
            << n.value("reason", std::string()) << "\n";
  out << "  pass: every case that applies to the target passed; FAIL: see that test's output above; -: no result\n\n";

  // Read after the table is written, so an unreadable JUnit file throws with the table already
  // out.
  TestCounts counts = count_junit(junit);
  out << counts.passed << " passed, " << counts.failed << " failed, " << counts.skipped << " skipped\n";
  return counts;
}

}  // namespace suite
