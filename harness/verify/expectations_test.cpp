/*
 * Writes expectation files to a temporary directory and loads them against a small suite built in
 * memory. The first test checks that a good file loads and that a wrong entry is reported with its
 * own line. The second checks which entry wins for a given build and case. Each test has its own
 * directory, so their files do not mix.
 */
#include "expectations.h"

#include <gtest/gtest.h>

#include <fstream>

namespace suite {
namespace fs = std::filesystem;
namespace {

// A suite of two targets (armhf with the variant clang) and one deliverable,
// argcase1, whose case table has the cases "count 1" and "count 2";
// winonly is built on x86_64 only.
SuiteConfig small_suite(const fs::path& root) {
  fs::create_directories(root / "test" / "cases");
  // The case table has to be a real file, because an entry that names a case makes the loader read
  // it. The temporary stream closes at the end of the statement, before anything reads the table.
  std::ofstream(root / "test" / "cases" / "argcase.json") << R"({"source": "argcase.c", "cases": [
    {"name": "count 1", "argc": 1, "stdout": "Other!\n", "status": 0}, {"name": "count 2", "argc": 2, "stdout": "Two!\n", "status": 0}]})";
  SuiteConfig config;
  config.root = root;
  TargetInfo armhf, x86;
  armhf.target = "armhf", armhf.variants = {"clang"};
  x86.target = "x86_64";
  config.targets = {armhf, x86};
  Variant clang;
  clang.name = "clang";
  config.variants.emplace("clang", clang);
  Deliverable d;
  d.name = "argcase1", d.stem = "argcase", d.source = "argcase.c";
  config.deliverables.emplace(d.name, d);
  // A copy, so it shares the stem and the source of argcase1 and differs in its name and in where
  // it is built.
  Deliverable only = d;
  only.name = "winonly", only.targets = {"x86_64"}, only.skip_reason = "only there";
  config.deliverables.emplace(only.name, only);
  return config;
}

struct Row {
  const char* name;
  std::string entries;  // the array's elements, one per line from line 2
  std::string error;    // "": loads; else part of the message, with its line
};

TEST(Expectations, LoadOrNameTheLineThatIsWrong) {
  const fs::path root = fs::path(::testing::TempDir()) / "expectations";
  const SuiteConfig config = small_suite(root);
  // A valid entry put before the wrong one in several rows, to show that the line reported is that
  // of the faulty entry and not of the first.
  const std::string ok = R"({"target": "armhf", "deliverable": "argcase1", "expect": "fail", "reason": "r"})";
  const std::vector<Row> table = {
      {"every_kind",
       ok + ",\n" +
           R"({"target": "armhf", "variant": "clang", "deliverable": "argcase1", "case": "count 2", "expect": "skip", "reason": "hangs"},)"
           "\n" R"({"target": "x86_64", "deliverable": "argcase1", "case": "count 1", "expect": "flaky", "reason": "r"})",
       ""},
      {"unknown_key", ok + ",\n" + R"({"target": "armhf", "deliverable": "argcase1", "cases": "count 1", "expect": "fail", "reason": "r"})",
       ":3: unknown key 'cases' in an entry (known: target, variant, deliverable, case, expect, reason)"},
      {"stale_case", ok + ",\n\n" + R"({"target": "armhf", "deliverable": "argcase1", "case": "count 9", "expect": "fail", "reason": "r"})",
       ":4: no case named \"count 9\" in argcase1's case table"},
      {"no_such_target", R"({"target": "vax", "deliverable": "argcase1", "expect": "fail", "reason": "r"})",
       ":2: no target named 'vax'"},
      {"no_such_deliverable", R"({"target": "armhf", "deliverable": "argcase9", "expect": "fail", "reason": "r"})",
       ":2: no deliverable named 'argcase9'"},
      {"not_built_there", R"({"target": "armhf", "deliverable": "winonly", "expect": "fail", "reason": "r"})",
       ":2: winonly is not built for armhf"},
      {"no_such_variant_there", R"({"target": "x86_64", "variant": "clang", "deliverable": "argcase1", "expect": "fail", "reason": "r"})",
       ":2: x86_64 has no build variant clang"},
      {"no_reason", R"({"target": "armhf", "deliverable": "argcase1", "expect": "fail"})", ":2: no \"reason\""},
      {"empty_reason", R"({"target": "armhf", "deliverable": "argcase1", "expect": "fail", "reason": ""})",
       ":2: \"reason\" must be a non-empty string"},
      {"wrong_expect", R"({"target": "armhf", "deliverable": "argcase1", "expect": "pass", "reason": "r"})",
       ":2: \"expect\" is \"pass\""},
      {"twice", ok + ",\n" + ok, ":3: names the same cases as the entry at line 2"},
      {"not_an_object", "\"armhf\"", ":2: an entry must be a JSON object, not string"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const fs::path file = root / (std::string(row.name) + ".json");
    std::ofstream(file) << "{\"expectations\": [\n" << row.entries << "\n]}\n";
    try {
      Expectations e = load_expectations(file, config);
      EXPECT_EQ(row.error, "") << "loaded, but should not";
      EXPECT_EQ(e.entries.size(), 3u);
      EXPECT_EQ(e.entries.back().line, 4);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(row.error, "") << e.what();
      // Looks for the file name directly followed by the row's text, so a right message with a
      // wrong line fails.
      EXPECT_NE(std::string(e.what()).find(file.string() + row.error), std::string::npos) << e.what();
    }
  }
}

// The entries that apply to one binary: one build's over every build's, one
// case's over the whole deliverable's.
TEST(Expectations, ApplyToTheirBinaryAndCase) {
  const fs::path root = fs::path(::testing::TempDir()) / "expectations-apply";
  const SuiteConfig config = small_suite(root);
  const fs::path file = root / "e.json";
  std::ofstream(file) << R"({"expectations": [
    {"target": "armhf", "deliverable": "argcase1", "expect": "fail", "reason": "every build"},
    {"target": "armhf", "variant": "clang", "deliverable": "argcase1", "case": "count 1", "expect": "skip", "reason": "clang"}]})";
  const Expectations e = load_expectations(file, config);
  struct Row {
    std::string variant, case_name, reason;  // reason "": none applies
  };
  // For clang, "count 1" takes clang's own entry and "count 2" falls back to the one for every
  // build. "static" is no variant of this suite: for_binary compares names and does not check
  // them, so it too gets the entry for every build.
  for (const Row& row : std::vector<Row>{{"", "count 1", "every build"},
                                         {"clang", "count 1", "clang"},
                                         {"clang", "count 2", "every build"},
                                         {"static", "count 2", "every build"}}) {
    const ExpectedCases expected = e.for_binary("armhf", row.variant, "argcase1");
    const CaseExpectation* found = expected.find(row.case_name);
    // An ASSERT, since the next line reads through the pointer and must not be reached when it is
    // null.
    ASSERT_NE(found, nullptr) << row.variant << " " << row.case_name;
    EXPECT_EQ(found->reason, row.reason);
  }
  // No entry names x86_64, so an entry for every build still stays with its own target.
  EXPECT_TRUE(e.for_binary("x86_64", "", "argcase1").empty());
}

}  // namespace
}  // namespace suite
