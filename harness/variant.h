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

struct Variant {
  std::string name;
  std::string compiler = "gcc";  // "gcc" (the target's own) or "clang"
  bool strip = false;            // the primary binary without its symbol table
  bool is_static = false;        // linked statically: needs no shared library
  bool debug_info = false;       // carries DWARF for the program's own functions
  // Case labels whose cases it does not run, and why.
  std::map<std::string, std::string> leaves_out_labels;
  // A kind of case-table binary rule ("imports", "pie", "distinct_addresses",
  // or "section": the sections the table fixes for its symbols) that does
  // not apply to its binaries: on every target, or only on those listed; and why.
  struct RuleOff {
    std::vector<std::string> targets;  // empty: every target
    std::string reason;
    bool applies_on(const std::string& target) const;
  };
  std::map<std::string, RuleOff> rules_off;
  nlohmann::json declaration;  // as written

  // The labels to leave out, for run_cases.
  std::vector<std::string> labels_left_out() const;
  // Whether rules of this kind are off on `target`.
  bool rule_off(const std::string& kind, const std::string& target) const;
};

// Reads one entry of suite.json's "variants"; throws on a malformed one.
Variant parse_variant(const nlohmann::json& entry);

}  // namespace suite
