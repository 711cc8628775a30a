/*
 * Feeds declared_shapes one faulty declaration at a time and asks that it throw with a message
 * naming the fault.
 */
#include "shape_declaration.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace suite {
namespace {

TEST(ShapeDeclaration, RefusesWhatCouldLetAShapePassUnchecked) {
  struct Bad {
    const char* json;
    const char* says;
  };
  // "icc/armhf" has a known target, so only its variant can be refused; "clang/vax" passes the
  // variant test and fails on the target.
  const std::vector<Bad> bad = {
      {R"({"property": "jump_tabel", "function": "main"})", "unknown shape property"},
      {R"({"property": "jump_table"})", "needs 'function'"},
      {R"({"property": "jump_table", "function": "main", "mask": 7})", "takes no argument 'mask'"},
      {R"({"property": "jump_table", "function": "main", "narrowed": {"vax": "old"}})", "unknown target"},
      {R"({"property": "jump_table", "function": "main", "narrowed": {"armhf": ""}})", "without a reason"},
      {R"({"property": "jump_table", "function": "main", "narrowed": {"icc/armhf": "other"}})", "unknown build variant"},
      {R"({"property": "jump_table", "function": "main", "narrowed": {"clang/vax": "old"}})", "unknown target"},
  };
  for (const auto& b : bad) {
    nlohmann::json build = {{"shapes", nlohmann::json::array({nlohmann::json::parse(b.json)})}};
    try {
      declared_shapes(build, {"clang"}, {"armhf", "ppc"});
      // Reached only when nothing was thrown; without it an accepted bad shape would pass the test
      // in silence.
      ADD_FAILURE() << b.json << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
    }
  }
  // A build without a "shapes" list is no fault: it declares none.
  EXPECT_TRUE(declared_shapes(nlohmann::json::object()).empty());
}

}  // namespace
}  // namespace suite
