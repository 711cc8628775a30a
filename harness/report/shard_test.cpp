#include "shard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace suite {
namespace {

namespace fs = std::filesystem;

// A list as `ctest --show-only=json-v1` writes it (its other keys left
// out): win64's session is a fixture its primary tests need.
const char* kList = R"({"kind": "ctestInfo", "version": {"major": 1, "minor": 0}, "tests": [
  {"name": "harness/Report.Counts", "properties": [{"name": "LABELS", "value": ["harness", "unit"]}]},
  {"name": "x86_64/argcase1", "properties": [{"name": "LABELS", "value": ["x86_64", "primary"]},
                                             {"name": "TIMEOUT", "value": 1800.0}]},
  {"name": "x86_64/pingpong", "properties": [{"name": "LABELS", "value": ["x86_64", "primary"]}]},
  {"name": "x86_64/clang/argcase1", "properties": [{"name": "LABELS", "value": ["x86_64", "clang"]}]},
  {"name": "x86_64/clang/pingpong"},
  {"name": "x86_64/truth", "properties": [{"name": "LABELS", "value": ["x86_64", "truth"]}]},
  {"name": "reproducible/x86_64"},
  {"name": "win64/session-start", "properties": [{"name": "FIXTURES_SETUP", "value": ["win64-session"]}]},
  {"name": "win64/session-stop", "properties": [{"name": "FIXTURES_CLEANUP", "value": ["win64-session"]}]},
  {"name": "win64/argcase1", "properties": [{"name": "FIXTURES_REQUIRED", "value": ["win64-session"]}]},
  {"name": "win64/pingpong", "properties": [{"name": "FIXTURES_REQUIRED", "value": ["win64-session"]}]},
  {"name": "ResFormat.ReadsADialog", "properties": [{"name": "LABELS", "value": ["platform"]}]},
  {"name": "verify/another-build-passes", "properties": [{"name": "LABELS", "value": ["verify", "x86_64"]}]},
  {"name": "verify/Dir.Verifies", "properties": [{"name": "LABELS", "value": ["verify", "x86_64"]}]}
]})";

// Targets, variants and deliverables, in that order. They let test_kind recognise the builds in
// kList by name, which "x86_64/clang/pingpong" and "reproducible/x86_64" depend on, as they carry
// no labels there.
const SuiteNames kNames{{"x86_64", "win64"}, {"clang"}, {"argcase1", "pingpong"}};

std::vector<CtestTest> fixture_tests() {
  // A file per test: ctest runs this file's tests at once, and one test's
  // writing the list while another read it made the reader see it empty.
  const fs::path file = fs::path(::testing::TempDir()) /
                        (std::string("ctest-list-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         ".json");
  std::ofstream(file) << kList;
  return read_ctest_tests(file);
}

TEST(Shard, ReadsCtestsListWithNumbersLabelsAndFixtures) {
  const auto tests = fixture_tests();
  ASSERT_EQ(tests.size(), 14u);
  EXPECT_EQ(tests[0].number, 1);
  EXPECT_EQ(tests[1].name, "x86_64/argcase1");
  EXPECT_EQ(tests[1].number, 2);
  EXPECT_EQ(tests[1].labels, (std::vector<std::string>{"x86_64", "primary"}));
  EXPECT_EQ(tests[7].fixtures_setup, (std::vector<std::string>{"win64-session"}));
  EXPECT_EQ(tests[8].fixtures_cleanup, (std::vector<std::string>{"win64-session"}));
  EXPECT_EQ(tests[9].fixtures_required, (std::vector<std::string>{"win64-session"}));
  const fs::path other = fs::path(::testing::TempDir()) / "not-a-list.json";
  // This is well-formed JSON with a kind and a version, so the expected throw cannot come from a
  // syntax error.
  std::ofstream(other) << R"({"kind": "codemodel", "version": {"major": 2}})";
  EXPECT_THROW(read_ctest_tests(other), std::runtime_error);
}

// A build's tests stay together; a fixture's start and stop go with the
// tests that need it.
TEST(Shard, GroupsTestsByTheirBuild) {
  std::map<std::string, std::vector<int>> groups;
  // Collected by name, so the comparison covers which tests share a group and their order inside
  // it, but not the order of the groups.
  for (const auto& g : test_groups(fixture_tests(), kNames)) groups[g.name] = g.tests;
  // Tests 1 and 12 meet through different labels, unit and platform. Tests 8 to 11 each start in
  // "win64" already, so joining them by their fixture leaves the name as it is.
  const std::map<std::string, std::vector<int>> expected = {
      {"unit tests", {1, 12}},      {"x86_64", {2, 3}},  {"x86_64/clang", {4, 5}}, {"x86_64/truth", {6}},
      {"reproducible/x86_64", {7}}, {"win64", {8, 9, 10, 11}}, {"verify", {13, 14}},
  };
  EXPECT_EQ(groups, expected);
}

// Every test in exactly one shard, whatever the count, the same partition
// each time it is computed; the largest groups dealt first, each to the
// shard with the fewest tests so far.
TEST(Shard, DealsEveryTestToExactlyOneShard) {
  const auto tests = fixture_tests();
  // Seven is the number of groups in the list, and so the largest count that gives each shard a
  // test.
  for (int count = 1; count <= 7; ++count) {
    // A multiset keeps repeats, so a test dealt to two shards makes seen differ from all, where a
    // set would hide it.
    std::multiset<int> seen;
    for (int index = 1; index <= count; ++index) {
      const auto numbers = shard_tests(tests, kNames, {index, count});
      EXPECT_EQ(numbers, shard_tests(tests, kNames, {index, count}));
      seen.insert(numbers.begin(), numbers.end());
    }
    std::multiset<int> all;
    for (const auto& t : tests) all.insert(t.number);
    EXPECT_EQ(seen, all) << count << " shards";
  }
  // Sizes 4 (win64), 2 (unit tests, verify, x86_64, x86_64/clang), 1
  // (reproducible/x86_64, x86_64/truth), in that order: 4 | 2 | 2, then
  // 4 | 4 | 2, 4 | 4 | 4, 5 | 4 | 4, 5 | 5 | 4.
  const auto shards = deal_groups(test_groups(tests, kNames), 3);
  std::vector<std::vector<std::string>> names;
  for (const auto& shard : shards) {
    names.emplace_back();
    for (const auto& g : shard) names.back().push_back(g.name);
  }
  // "x86_64" meets the sizes 4, 2, 2 and takes the second shard, the first of the tied ones;
  // "x86_64/clang" then meets 4, 4, 2 and takes the third. Inside a shard the names stand in the
  // order dealt, not in name order.
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                       {"win64", "reproducible/x86_64"},
                       {"unit tests", "x86_64", "x86_64/truth"},
                       {"verify", "x86_64/clang"}}));
  // Eight shards for seven groups leave the last one empty. The exception is caught by hand, not
  // with EXPECT_THROW, so that the number of groups in its message can be checked too.
  try {
    shard_tests(tests, kNames, {8, 8});
    FAIL() << "a shard with no tests";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("only 7 groups"), std::string::npos) << e.what();
  }
}

TEST(Shard, ReadsKOfN) {
  EXPECT_EQ(parse_shard("2/4").index, 2);
  EXPECT_EQ(parse_shard("2/4").count, 4);
  EXPECT_EQ(parse_shard("1/1").count, 1);
  // The texts cover both throws in parse_shard: "0/4", "5/4" and "1/0" read as numbers and fail
  // the range, while the others fail as words, "-1/4" for its sign and "2 /4" for its space.
  for (const char* wrong : {"", "4", "0/4", "5/4", "1/0", "a/b", "-1/4", "1/4/2", "2 /4"})
    EXPECT_THROW(parse_shard(wrong), std::invalid_argument) << wrong;
}

}  // namespace
}  // namespace suite
