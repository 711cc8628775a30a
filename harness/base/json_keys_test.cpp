/*
 * Runs small JSON texts through both overloads of require_known_keys and compares the whole
 * message. A helper turns the exception into text, so accepted and refused objects share one
 * table.
 */
#include "json_keys.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace suite {
namespace {

using nlohmann::json;

// The message of the check, or "" when it passes: with the keys given
// both ways, the messages must agree.
std::string refusal(const json& object) {
  std::string message;
  try {
    require_known_keys(object, {"name", "args", "note"}, "a case");
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  try {
    require_known_keys(object, std::vector<std::string>{"name", "args", "note"}, "a case");
    // Reached only when the second form accepts, so a message kept from the first form means that
    // the two disagree.
    EXPECT_EQ(message, "") << "only the first form refused " << object;
  } catch (const std::runtime_error& e) {
    // If the first form accepted, the message is still "" and this comparison fails too.
    EXPECT_EQ(message, e.what()) << object;
  }
  return message;
}

TEST(JsonKeys, RefusesAnUnknownKeyOrANonObjectNamingWhatIsKnown) {
  struct {
    const char* object;
    const char* message;
  } cases[] = {
      {R"({"name": "n", "args": [], "note": "x"})", ""},
      {R"({})", ""},
      {R"({"name": "n", "arsg": []})", "unknown key 'arsg' in a case (known: name, args, note)"},
      {R"(["name"])", "a case must be a JSON object, not array"},
      {R"("name")", "a case must be a JSON object, not string"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(json::parse(c.object)), c.message) << c.object;
}

}  // namespace
}  // namespace suite
