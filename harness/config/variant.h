// One build variant as its declaration (test/variants/<name>.json) gives it,
// as the host build passes it to the harness in build/host/suite.json: how
// its binaries differ from the primary build's, and so which checks apply
// to them. Its binaries are staged at test/<target>/<name>/<deliverable>.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

// Something a variant leaves out, on every target or only on some, and why.
// Declared as "why", or as {"targets": [...] or "except_targets": [...], "reason": "why"},
// with for labels "full_runs_on": [...], the targets where it is left out of
// a quick run only, and run in a full run (./suite test --all).
struct LeftOut {
  std::vector<std::string> targets;         // non-empty: only on these
  std::vector<std::string> except_targets;  // non-empty: on every target but these
  std::vector<std::string> full_runs_on;
  std::string reason;
  bool applies_on(const std::string& target) const;
  // Whether it is left out on `target` in a run that is (or is not) quick.
  bool applies_on(const std::string& target, bool quick_run) const;
};

struct Variant {
  std::string name;
  std::string compiler = "gcc";  // "gcc" (the target's own) or "clang"
  bool strip = false;            // the primary binary without its symbol table
  bool is_static = false;        // linked statically: needs no shared library
  bool debug_info = false;       // carries DWARF for the program's own functions
  // An optimisation level's build (test/levels.json): the optimisation
  // option that replaced the build's own ("": not a level's build).
  std::string level;
  // The shapes the build declares are reported as facts of this variant's
  // binaries (made, or what the code does instead), not checked.
  bool shapes_reported = false;
  // Case labels whose cases it does not run.
  std::map<std::string, LeftOut> leaves_out_labels;
  // Kinds of case-table binary rule ("imports", "pie", "distinct_addresses",
  // or "section": the sections the table fixes for its symbols) that do not
  // apply to its binaries.
  std::map<std::string, LeftOut> rules_off;
  nlohmann::json declaration;  // as written

  // The labels to leave out on `target` in a quick run or any other, for run_cases.
  std::vector<std::string> labels_left_out(const std::string& target, bool quick_run = false) const;
  // Whether rules of this kind are off on `target`.
  bool rule_off(const std::string& kind, const std::string& target) const;
};

// Reads one entry of suite.json's "variants"; throws on a malformed one.
Variant parse_variant(const nlohmann::json& entry);

}  // namespace suite
