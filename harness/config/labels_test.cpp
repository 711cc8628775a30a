#include "labels.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// Each label as the harness spells it, and read back into what it names.
TEST(Labels, ABuildOrRunLabelReadsBackAsWhatItNames) {
  struct {
    std::string target, variant, deliverable, build, run;
  } cases[] = {
      {"x86_64", "", "argcase1", "x86_64", "x86_64/argcase1"},
      {"x86_64", "static", "argcase1", "x86_64/static", "x86_64/static/argcase1"},
      {"win64", "clang", "pe_only", "win64/clang", "win64/clang/pe_only"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_label(c.target, c.variant), c.build);
    EXPECT_EQ(run_label(c.target, c.variant, c.deliverable), c.run);
    EXPECT_EQ(parse_build_label(c.build), (BuildName{c.target, c.variant})) << c.build;
    EXPECT_EQ(parse_run_label(c.run), (RunName{{c.target, c.variant}, c.deliverable})) << c.run;
  }
}

TEST(Labels, TextThatIsNoLabelStillSplitsAtItsSlashes) {
  struct {
    std::string label;
    BuildName build;
  } builds[] = {
      {"", {"", ""}},
      {"x86_64/", {"x86_64", ""}},
      {"a/b/c", {"a", "b/c"}},  // a run label read as a build's: the rest is the variant
  };
  for (const auto& c : builds) EXPECT_EQ(parse_build_label(c.label), c.build) << c.label;
  EXPECT_EQ(parse_run_label("argcase1"), (RunName{{"", ""}, "argcase1"}));
}

}  // namespace
}  // namespace suite
