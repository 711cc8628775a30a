/*
 * Looks up each key of an object in a known list and throws at the first that is missing from it.
 * Both public overloads go through one template, so their rules and messages cannot drift apart.
 */
#include "json_keys.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

namespace {

template <class Keys>
void require_known(const nlohmann::json& object, const Keys& known, std::string_view where) {
  // Tested first because items() also walks arrays, whose indexes would then be reported as
  // unknown keys.
  if (!object.is_object())
    throw std::runtime_error(std::string(where) + " must be a JSON object, not " + object.type_name());
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    throw std::runtime_error("unknown key '" + key + "' in " + std::string(where) + " (known: " + list + ")");
  }
}

}  // namespace

void require_known_keys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                        std::string_view where) {
  require_known(object, known, where);
}

void require_known_keys(const nlohmann::json& object, const std::vector<std::string>& known, std::string_view where) {
  require_known(object, known, where);
}

}  // namespace suite
