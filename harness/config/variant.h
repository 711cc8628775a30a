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
// Declared as "why", or as {"targets": [...] or "except_targets": [...], "reason": "why"}.
struct LeftOut {
  std::vector<std::string> targets;         // non-empty: only on these
  std::vector<std::string> except_targets;  // non-empty: on every target but these
  std::string reason;
  bool applies_on(const std::string& target) const;
};

struct Variant {
  std::string name;
  std::string compiler = "gcc";  // "gcc" (the target's own) or "clang"
  bool strip = false;            // the primary binary without its symbol table
  bool is_static = false;        // linked statically: needs no shared library
  bool debug_info = false;       // carries DWARF for the program's own functions
  // Case labels whose cases it does not run.
  std::map<std::string, LeftOut> leaves_out_labels;
  // Kinds of case-table binary rule ("imports", "pie", "distinct_addresses",
  // or "section": the sections the table fixes for its symbols) that do not
  // apply to its binaries.
  std::map<std::string, LeftOut> rules_off;
  nlohmann::json declaration;  // as written

  // The labels to leave out on `target`, for run_cases.
  std::vector<std::string> labels_left_out(const std::string& target) const;
  // Whether rules of this kind are off on `target`.
  bool rule_off(const std::string& kind, const std::string& target) const;
};

// Reads one entry of suite.json's "variants"; throws on a malformed one.
Variant parse_variant(const nlohmann::json& entry);

}  // namespace suite
