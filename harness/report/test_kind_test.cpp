/*
 * Pins down how a test's name and labels decide its kind, one table row per case, and how a length
 * of time is worded. The rows share one set of known names, so a row's outcome depends only on its
 * own name and labels.
 */
#include "test_kind.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// Every kind of test the host build declares, told apart by name and labels.
TEST(TestKind, EachTestByItsNameAndLabels) {
  // gcc_o2 stands in both the second list and the last, and being in the last is what sets it
  // apart: sparc/clang/argcase1 is expected as variant_cases, sparc/gcc_o2/argcase1 as
  // level_cases.
  const SuiteNames names{{"x86_64", "sparc", "win64"}, {"clang", "static", "gcc_o2"}, {"argcase1", "dimtext"}, {"gcc_o2"}};
  const struct {
    const char* name;
    // Left empty in rows where the name alone must decide, as in x86_64/static/dimtext.
    std::vector<std::string> labels;
    TestKind kind;
  } rows[] = {
      {"x86_64/argcase1", {"x86_64", "argcase", "primary", "conformance"}, TestKind::primary_cases},
      {"win64/dimtext", {"win64", "dimtext", "primary", "conformance"}, TestKind::primary_cases},
      {"sparc/clang/argcase1", {"sparc", "clang", "argcase", "variant", "conformance"}, TestKind::variant_cases},
      {"x86_64/static/dimtext", {}, TestKind::variant_cases},
      {"sparc/gcc_o2/argcase1", {"sparc", "gcc_o2", "argcase", "variant", "conformance"}, TestKind::level_cases},
      {"sparc/truth", {"sparc", "truth"}, TestKind::truth},
      {"reproducible/sparc", {"sparc", "reproducible"}, TestKind::reproducibility},
      {"harness/Report.CountsCtestJunitOutcomes", {"harness", "unit"}, TestKind::unit},
      {"harness/Anything.Unlabelled", {}, TestKind::unit},
      {"samples/Symdigest.Reads", {"samples", "unit", "symdigest"}, TestKind::unit},
      {"toolchain/missing-compiler-or-emulator", {"toolchain", "unit"}, TestKind::unit},
      {"ResFormat.ReadsADialog", {"platform"}, TestKind::unit},
      {"x86_64/dimtext/window", {"dimtext", "platform", "x86_64"}, TestKind::unit},  // not a variant's build
      {"x86_64/dimtext/window", {"x86_64"}, TestKind::other},
      {"win64/session-start", {"win64"}, TestKind::other},
      {"truth/TruthCheck.FindsEveryStart", {"truth", "x86_64"}, TestKind::other},  // the checker's own test
      {"reproducible/mips", {"mips", "reproducible"}, TestKind::other},  // not a target of this suite
      {"mips/argcase1", {}, TestKind::other},
      {"x86_64/lto/argcase1", {}, TestKind::other},  // no such variant
      {"verify/another-build-passes", {"verify", "x86_64"}, TestKind::other},
      {"report/page-in-a-browser", {"report"}, TestKind::other},
  };
  // Kinds are compared by their names so that a failure prints words. Two rows share the name
  // x86_64/dimtext/window; the expected kind in the message tells them apart.
  for (const auto& row : rows)
    EXPECT_EQ(kind_name(test_kind(row.name, row.labels, names)), kind_name(row.kind)) << row.name;
}

TEST(TestKind, DurationsInSecondsThenMinutes) {
  EXPECT_EQ(duration_text(0), "0.0 s");
  EXPECT_EQ(duration_text(42.46), "42.5 s");
  // Rounding comes before the choice of unit: 59.96 to one decimal would read 60.0 s, so it moves
  // to minutes.
  EXPECT_EQ(duration_text(59.96), "1 min 0 s");
  EXPECT_EQ(duration_text(759.4), "12 min 39 s");
}

}  // namespace
}  // namespace suite
