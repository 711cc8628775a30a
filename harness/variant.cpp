#include "variant.h"

#include <stdexcept>

namespace suite {

std::vector<std::string> Variant::labels_left_out() const {
  std::vector<std::string> out;
  for (const auto& [label, why] : leaves_out_labels) out.push_back(label);
  return out;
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
  v.rules_off = d.value("rules_off", std::map<std::string, std::string>{});
  for (const auto& [rule, why] : v.rules_off)
    if (rule != "imports" && rule != "pie" && rule != "distinct_addresses")
      throw std::runtime_error("variant " + v.name + ": rules_off names '" + rule +
                               "', which is no kind of binary rule (imports, pie, distinct_addresses)");
  return v;
}

}  // namespace suite
