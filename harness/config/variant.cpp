/*
 * Turns one JSON entry into a Variant and answers which labels and rule kinds that variant leaves
 * out on a given target. parse_variant fills the whole struct up front and throws on a bad entry,
 * so the later queries only look things up. Both exception tables go through parse_left_out, and
 * both queries end in LeftOut::applies_on, which decides by target.
 */
#include "variant.h"

#include <algorithm>
#include <stdexcept>

namespace suite {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::map<std::string, LeftOut> parse_left_out(const Variant& v, const nlohmann::json& declaration, const char* key) {
  std::map<std::string, LeftOut> out;
  // Kept in a named local because items() refers to the object it walks, which must outlive the
  // loop.
  const nlohmann::json map = declaration.value(key, nlohmann::json::object());
  for (const auto& [name, value] : map.items()) {
    LeftOut entry;
    if (value.is_string()) {
      entry.reason = value.get<std::string>();
    } else {
      entry.targets = value.value("targets", std::vector<std::string>{});
      entry.except_targets = value.value("except_targets", std::vector<std::string>{});
      entry.full_runs_on = value.value("full_runs_on", std::vector<std::string>{});
      entry.reason = value.at("reason").get<std::string>();
    }
    // Both forms end here, so an empty reason is refused even where the key is present.
    if (entry.reason.empty()) throw std::runtime_error("variant " + v.name + ": " + key + "." + name + " must say why");
    out.emplace(name, std::move(entry));
  }
  return out;
}

}  // namespace

bool LeftOut::applies_on(const std::string& target) const {
  // A non-empty targets list decides alone, and except_targets is then not read. With both empty,
  // the entry applies on every target.
  if (!targets.empty()) return listed(targets, target);
  return !listed(except_targets, target);
}

bool LeftOut::applies_on(const std::string& target, bool quick_run) const {
  // full_runs_on only widens a quick run: with except_targets and full_runs_on both ["a"], target
  // a is left out when quick_run is true and kept when it is false.
  return applies_on(target) || (quick_run && listed(full_runs_on, target));
}

std::vector<std::string> Variant::labels_left_out(const std::string& target, bool quick_run) const {
  std::vector<std::string> out;
  for (const auto& [label, left_out] : leaves_out_labels)
    if (left_out.applies_on(target, quick_run)) out.push_back(label);
  return out;
}

bool Variant::rule_off(const std::string& kind, const std::string& target) const {
  auto it = rules_off.find(kind);
  // No quick_run here, so full_runs_on has no effect on rules.
  return it != rules_off.end() && it->second.applies_on(target);
}

Variant parse_variant(const nlohmann::json& entry) {
  Variant v;
  // Read first, since the errors thrown below name the variant.
  v.name = entry.at("name").get<std::string>();
  v.declaration = entry.at("declaration");
  const auto& d = v.declaration;
  v.compiler = d.value("compiler", std::string("gcc"));
  v.strip = d.value("strip", false);
  v.is_static = d.value("static", false);
  v.debug_info = d.value("debug_info", false);
  v.level = d.value("level", std::string());
  const std::string shapes = d.value("shapes", std::string("checked"));
  if (shapes != "checked" && shapes != "reported")
    throw std::runtime_error("variant " + v.name + ": shapes is '" + shapes + "', not checked or reported");
  v.shapes_reported = shapes == "reported";
  v.leaves_out_labels = parse_left_out(v, d, "leaves_out_labels");
  v.rules_off = parse_left_out(v, d, "rules_off");
  // A misspelt kind would match no rule_off lookup and leave its rule on unnoticed, so it is
  // refused here.
  for (const auto& [rule, off] : v.rules_off)
    if (rule != "imports" && rule != "pie" && rule != "distinct_addresses" && rule != "section")
      throw std::runtime_error("variant " + v.name + ": rules_off names '" + rule +
                               "', which is no kind of binary rule (imports, pie, distinct_addresses, section)");
  return v;
}

}  // namespace suite
