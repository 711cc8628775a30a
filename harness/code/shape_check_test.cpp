/*
 * Runs one shape with two narrowings through check_shape for several builds and compares the
 * status and detail of each verdict.
 */
#include "shape_check.h"
#include "test_isa.h"

#include <gtest/gtest.h>

#include <map>

namespace suite {
namespace {

TEST(ShapeCheck, NarrowedTargetIsReportedNotChecked) {
  nlohmann::json build = nlohmann::json::parse(
      R"({"shapes": [{"property": "jump_table", "function": "main",
                      "narrowed": {"armhf": "gcc cannot", "clang/ppc": "clang cannot"}}]})");
  Shape s = declared_shapes(build, {"clang", "static"}, {"armhf", "ppc", "x86_64"}).at(0);
  // With no functions in it, a build that is not narrowed must fail at the name lookup, so the
  // detail shows which way check_shape went.
  Disassembly empty;
  using S = ShapeVerdict::Status;
  const auto fails = "no function named main in the disassembly";
  // A target's narrowing covers the builds of the target's own compiler,
  // a variant's narrowing that variant on that target alone.
  struct Row {
    ShapeBuild build;
    S status;
    const char* detail;
  };
  // The key "armhf" covers static, which reuses the primary compiler, but not clang; "clang/ppc"
  // covers neither the primary build on ppc nor static there.
  const std::vector<Row> rows = {
      {{"armhf"}, S::narrowed, "gcc cannot"},
      {{"armhf", "static", true}, S::narrowed, "gcc cannot"},
      {{"armhf", "clang", false}, S::fails, fails},
      {{"ppc", "clang", false}, S::narrowed, "clang cannot"},
      {{"ppc"}, S::fails, fails},
      {{"ppc", "static", true}, S::fails, fails},
      {{"x86_64"}, S::fails, fails},
  };
  for (const auto& row : rows) {
    auto v = check_shape(s, empty, testing::isa_of(row.build.target), row.build);
    EXPECT_EQ(v.status, row.status) << row.build.target << "/" << row.build.variant;
    EXPECT_EQ(v.detail, row.detail) << row.build.target << "/" << row.build.variant;
  }
}

}  // namespace
}  // namespace suite
