// The one check that every hand-written JSON file of the suite passes
// through: an object may hold only the keys its reader knows, so that a
// mistyped key ("symbls", "stdot") stops the run instead of quietly dropping
// the check it was meant to ask for.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace suite {

// Throws std::runtime_error when `object` is not a JSON object, or holds a
// key not in `known`: "unknown key 'stdot' in a case (known: name, args, ...)".
// `where` names the kind of object for the reader ("a case", "a fixture").
void require_known_keys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                        std::string_view where);
// The same, for keys known only at run time.
void require_known_keys(const nlohmann::json& object, const std::vector<std::string>& known, std::string_view where);

}  // namespace suite
