// What ctest writes of a run's tests: the tests it knows, as `ctest
// --show-only=json-v1` lists them (each one's name, labels and fixtures, and
// its number: its place in the list), and the JUnit file of a run (each
// test's outcome and seconds). A run keeps both beside its results
// (test_run.h); the list gives the labels the JUnit file lacks.
// `ctest -I` numbers the tests that its other options (-R, -L, ...) choose,
// before it adds the tests of the fixtures they need: the list numbers them
// alike when it is made with the same options and `-FA '.*'`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct CtestTest {
  int number = 0;  // from 1, in the list's order
  std::string name;
  std::vector<std::string> labels;
  // The fixtures it sets up, cleans up and needs (FIXTURES_SETUP, _CLEANUP, _REQUIRED).
  std::vector<std::string> fixtures_setup, fixtures_cleanup, fixtures_required;

  bool has_label(const std::string& label) const;
};

// Throws naming the file when it is not ctest's list.
std::vector<CtestTest> read_ctest_tests(const std::filesystem::path& file);

// One test as the JUnit file ctest wrote has it.
struct JunitTest {
  std::string name;
  double seconds = 0;
  enum class Outcome { passed, failed, skipped } outcome = Outcome::passed;
};

// Every <testcase> of the file, in its order; throws when it cannot be read.
std::vector<JunitTest> read_junit(const std::filesystem::path& junit);

// What the closing line counts: every test of a run by its outcome.
struct TestCounts {
  int passed = 0, failed = 0, skipped = 0;
};

TestCounts count_junit(const std::filesystem::path& junit);

// Every test of the runs (the shards merged): their JUnit files counted together.
TestCounts count_tests(const std::vector<std::filesystem::path>& junit_files);

}  // namespace suite
