/*
 * Turns a build's JSON list into Shape values, holding each entry to the property table as it is
 * read. Narrowings are checked against the given variants and targets, other keys against the
 * arguments the property takes, and required arguments are looked for once all keys are read. The
 * first fault throws, so a caller gets the whole list or none of it.
 */
#include "shape_declaration.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "shape_properties.h"

namespace suite {

std::string Shape::describe() const {
  if (property == "calls") return "calls " + arguments.at("from").get<std::string>() + " -> " +
                                  arguments.at("to").get<std::string>();
  return property + " in " + arguments.at("function").get<std::string>();
}

std::vector<Shape> declared_shapes(const nlohmann::json& build, const std::vector<std::string>& variants,
                                   const std::vector<std::string>& targets) {
  std::vector<Shape> out;
  if (!build.contains("shapes")) return out;
  for (const auto& entry : build.at("shapes")) {
    Shape s;
    s.property = entry.at("property").get<std::string>();
    const ShapeProperty* known = find_shape_property(s.property);
    if (!known) throw std::runtime_error("unknown shape property '" + s.property + "'");
    // Required and optional names together, so that "count", say, is accepted for calls but
    // refused for jump_table.
    std::set<std::string> allowed(known->arguments.begin(), known->arguments.end());
    allowed.insert(known->optional.begin(), known->optional.end());
    for (const auto& [key, value] : entry.items()) {
      if (key == "property") continue;
      if (key == "narrowed") {
        for (const auto& [where, reason] : value.items()) {
          // "clang/ppc" splits into variant clang and target ppc; a bare "ppc" is all target and
          // skips the variant test.
          const auto slash = where.find('/');
          const std::string target = slash == std::string::npos ? where : where.substr(slash + 1);
          if (slash != std::string::npos &&
              std::find(variants.begin(), variants.end(), where.substr(0, slash)) == variants.end())
            throw std::runtime_error(s.property + ": narrowed for unknown build variant in '" + where + "'");
          // With the default empty lists no target is known, so any narrowing key throws here or
          // above.
          if (std::find(targets.begin(), targets.end(), target) == targets.end())
            throw std::runtime_error(s.property + ": narrowed for unknown target '" + target + "'");
          if (!reason.is_string() || reason.get<std::string>().empty())
            throw std::runtime_error(s.property + ": narrowed on " + where + " without a reason");
          // Kept under the whole key, since check_shape looks up both forms.
          s.narrowed[where] = reason.get<std::string>();
        }
        continue;
      }
      if (!allowed.count(key)) throw std::runtime_error("shape " + s.property + " takes no argument '" + key + "'");
      s.arguments[key] = value;
    }
    for (const auto& key : known->arguments)
      if (!s.arguments.contains(key)) throw std::runtime_error("shape " + s.property + " needs '" + key + "'");
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace suite
