/*
 * Runs Manifest::recorded_flags over a table of single flags, each with its own checkout and build
 * directory. The paths are plain text and need not exist, as the function only compares strings.
 */
#include "manifest.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// The rows cover both orders of path length, since the longer path has to be replaced first. With
// /work/main and /work/main/build/sparc, replacing the checkout first would leave
// <checkout>/build/sparc. With /src/x and /tmp/b the checkout is the longer one.
TEST(Manifest, RecordsFlagsWithTheCheckoutAndBuildDirectoryInAStableForm) {
  struct Row {
    const char* why;
    const char* checkout;
    const char* build_dir;
    const char* flag;
    const char* recorded;
  };
  const Row rows[] = {
      {"the checkout's map", "/work/main", "/work/main/build/sparc", "-ffile-prefix-map=/work/main=.",
       "-ffile-prefix-map=<checkout>=."},
      {"the build directory inside the checkout is <build>, not <checkout>/build/...", "/work/main",
       "/work/main/build/sparc", "-fdebug-prefix-map=/work/main/build/sparc=build", "-fdebug-prefix-map=<build>=build"},
      {"a build directory elsewhere", "/src/x", "/tmp/b", "-fdebug-prefix-map=/tmp/b=build",
       "-fdebug-prefix-map=<build>=build"},
      {"a path below the checkout keeps its rest", "/src/x", "/tmp/b", "-I/src/x/test/source", "-I<checkout>/test/source"},
      {"another directory whose name starts alike is not the checkout", "/work/main", "/work/main/build/mips",
       "-ffile-prefix-map=/work/main2=.", "-ffile-prefix-map=/work/main2=."},
      {"a flag naming no path is kept", "/work/main", "/work/main/build/mips", "-O2", "-O2"},
      {"every occurrence", "/a", "/b", "-Wl,-rpath,/a:/b", "-Wl,-rpath,<checkout>:<build>"},
  };
  for (const Row& row : rows) {
    // Each flag is wrapped in an array of one, so the comparison also shows that no element is
    // added or dropped. `why` names the failing row.
    nlohmann::json recorded = Manifest::recorded_flags(nlohmann::json::array({row.flag}), row.checkout, row.build_dir);
    EXPECT_EQ(recorded, nlohmann::json::array({row.recorded})) << row.why;
  }
}

}  // namespace
}  // namespace suite
