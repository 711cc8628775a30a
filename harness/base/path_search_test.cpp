/*
 * Tests the lookup of a program by name along a colon-separated list, and the check that a file
 * may be run. Each test gets a fresh directory tree and runs with that tree's root as its current
 * directory, so the empty list entries and the relative answers have a known meaning. The current
 * directory and PATH belong to the whole process, so the fixture restores the first and the test
 * that changes PATH puts it back itself.
 */
#include "path_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace suite {
namespace {

namespace fs = std::filesystem;

// a/ and b/ each hold an executable `tool`; a/ a plain file and a
// directory; b/ alone `only_b`; the current directory (the fixture's root)
// an executable `here`.
struct SearchFixture : ::testing::Test {
  // One directory per test: ctest runs the fixture's tests at once.
  const fs::path root = fs::path(::testing::TempDir()) /
                        ("path-search-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // The directory SetUp left, absolute, so TearDown can return to it.
  fs::path previous;

  // The temporary stream closes at the end of its statement, so the text is written before the
  // mode is set.
  void program(const fs::path& file, bool executable = true) {
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, executable ? fs::perms(0755) : fs::perms(0644));
  }
  void SetUp() override {
    // A tree left by a run that died would make create_symlink throw, since the link would already
    // exist.
    fs::remove_all(root);
    fs::create_directories(root / "a" / "dir");
    fs::create_directories(root / "b");
    program(root / "a" / "tool");
    program(root / "b" / "tool");
    program(root / "a" / "plain", false);
    program(root / "b" / "only_b");
    program(root / "here");
    fs::create_symlink(root / "a" / "tool", root / "a" / "link");
    previous = fs::current_path();
    fs::current_path(root);
  }
  void TearDown() override {
    // Steps out of the tree before deleting it, so the process does not stay in a directory that
    // is gone.
    fs::current_path(previous);
    fs::remove_all(root);
  }
};

TEST_F(SearchFixture, FindsTheFirstExecutableFileInTheListOrTakesAPathAsGiven) {
  const std::string a = (root / "a").string(), b = (root / "b").string();
  struct {
    const char* why;
    std::string name, path;
    std::optional<fs::path> found;
  } cases[] = {
      {"the first directory that has it", "tool", a + ":" + b, root / "a" / "tool"},
      {"in the list's order", "tool", b + ":" + a, root / "b" / "tool"},
      {"a later directory", "only_b", a + ":" + b, root / "b" / "only_b"},
      {"a link to a program", "link", a, root / "a" / "link"},
      {"not executable", "plain", a + ":" + b, std::nullopt},
      {"a directory", "dir", a + ":" + b, std::nullopt},
      {"nowhere", "missing", a + ":" + b, std::nullopt},
      {"not in the current directory unless listed", "here", a + ":" + b, std::nullopt},
      {"an empty entry in the middle is the current directory", "here", a + "::" + b, "./here"},
      {"a leading one", "here", ":" + a, "./here"},
      {"a trailing one", "here", a + ":", "./here"},
      {"an empty list is one empty entry", "here", "", "./here"},
      {"an earlier directory before the current one", "tool", a + "::", root / "a" / "tool"},
      {"a path is taken as given", "a/tool", b, "a/tool"},
      {"even when nothing is there", "/no/such/program", a, "/no/such/program"},
      {"an empty name is no program", "", a + "::", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_in_path(c.name, c.path), c.found) << c.why;
}

TEST_F(SearchFixture, SearchesThisProcesssPathOrTheDefaultWithoutOne) {
  const char* saved = std::getenv("PATH");
  // Copied at once, because the setenv calls below may overwrite or free the string getenv
  // returned.
  const std::string path = saved ? saved : "";
  ::setenv("PATH", (root / "b").c_str(), 1);
  EXPECT_EQ(find_in_path("only_b"), root / "b" / "only_b");
  ::setenv("PATH", "", 1);
  EXPECT_EQ(find_in_path("here"), "./here") << "set but empty: the current directory";
  ::unsetenv("PATH");
  EXPECT_EQ(find_in_path("sh"), find_in_path("sh", kDefaultSearchPath));
  // Without this, the line above would also pass if both searches found nothing.
  EXPECT_NE(find_in_path("sh"), std::nullopt);
  EXPECT_EQ(find_in_path("here"), std::nullopt);
  // When PATH was unset at the start it simply stays unset.
  if (saved) ::setenv("PATH", path.c_str(), 1);
}

TEST_F(SearchFixture, AnExecutableFileIsARegularFileThatMayBeRun) {
  struct {
    fs::path file;
    bool executable;
  } cases[] = {
      {root / "a" / "tool", true}, {root / "a" / "link", true},  {root / "a" / "plain", false},
      {root / "a" / "dir", false}, {root / "missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(executable_file(c.file), c.executable) << c.file;
}

}  // namespace
}  // namespace suite
