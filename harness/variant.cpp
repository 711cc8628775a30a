/*
 * Turns a variant's JSON declaration into a Variant and answers which rules and case labels do not
 * apply to it. parse_variant checks the rule kinds and their reasons up front, so rule_off can be
 * a plain map lookup: a kind that was not listed stays on.
 */
#include "variant.h"

#include <algorithm>
#include <stdexcept>

namespace suite {

std::vector<std::string> Variant::labels_left_out() const {
  std::vector<std::string> out;
  for (const auto& [label, why] : leaves_out_labels) out.push_back(label);
  return out;
}

// An empty list means every target, so a rule switched off with just a reason string is off
// everywhere.
bool Variant::RuleOff::applies_on(const std::string& target) const {
  return targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end();
}

bool Variant::rule_off(const std::string& kind, const std::string& target) const {
  auto it = rules_off.find(kind);
  return it != rules_off.end() && it->second.applies_on(target);
}

Variant parse_variant(const nlohmann::json& entry) {
  Variant v;
  v.name = entry.at("name").get<std::string>();
  v.declaration = entry.at("declaration");
  const auto& d = v.declaration;
  v.compiler = d.value("compiler", std::string("gcc"));
  v.strip = d.value("strip", false);
  v.is_static = d.value("static", false);
  v.debug_info = d.value("debug_info", false);
  v.leaves_out_labels = d.value("leaves_out_labels", std::map<std::string, std::string>{});
  // rules_off: {"<kind>": "why"} or {"<kind>": {"targets": [...], "reason": "why"}}
  const nlohmann::json rules_off = d.value("rules_off", nlohmann::json::object());
  // The object is held in a local because items() refers to what it walks, and a temporary would
  // be gone before the loop body ran.
  for (const auto& [rule, off] : rules_off.items()) {
    if (rule != "imports" && rule != "pie" && rule != "distinct_addresses" && rule != "section")
      throw std::runtime_error("variant " + v.name + ": rules_off names '" + rule +
                               "', which is no kind of binary rule (imports, pie, distinct_addresses, section)");
    Variant::RuleOff entry;
    if (off.is_string()) {
      entry.reason = off.get<std::string>();
    } else {
      // Both keys are required in this form, as at() throws on a missing one.
      entry.targets = off.at("targets").get<std::vector<std::string>>();
      entry.reason = off.at("reason").get<std::string>();
    }
    if (entry.reason.empty()) throw std::runtime_error("variant " + v.name + ": rules_off." + rule + " must say why");
    v.rules_off.emplace(rule, std::move(entry));
  }
  return v;
}

}  // namespace suite
