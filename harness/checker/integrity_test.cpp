#include "integrity.h"

#include <gtest/gtest.h>

#include <fstream>

#include "release_location.h"
#include "sha256.h"
#include "temp_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// A release of one target's build of two binaries, with its list of sums
// and its index as the release command writes them.
struct FixtureRelease {
  TempDir dir{"release-integrity"};
  nlohmann::json index;

  FixtureRelease() {
    write("LICENSE", "MIT\n");
    write("targets/sparc/argcase1", std::string(100, 'a'));
    write("targets/sparc/addcall", std::string(50, 'b'));
    write("targets/sparc/manifest.json", R"({"binaries": [{"deliverable": "argcase1"}, {"deliverable": "addcall"}]})");
    write("cases/argcase.json", "{}");
    index = nlohmann::json::parse(R"({"name": "corpus-0.1.0-abc1234",
                                      "targets": {"sparc": {"builds": {"": {"binaries": 2, "bytes": 150}}}},
                                      "config": {"targets": [{"target": "sparc", "exe_suffix": ""}]}})");
    write(kIndexFile, index.dump());
    std::string sums;
    for (const auto& path : {"LICENSE", "cases/argcase.json", "release.json", "targets/sparc/addcall",
                             "targets/sparc/argcase1", "targets/sparc/manifest.json"})
      sums += sha256_file(dir.path() / path) + "  " + path + "\n";
    write(kChecksumsFile, sums);
  }
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((dir.path() / path).parent_path());
    std::ofstream(dir.path() / path, std::ios::binary) << text;
  }
  std::vector<std::string> problems() { return integrity_problems(dir.path(), index); }
};

TEST(Integrity, AWholeReleaseHasNoFaultAndTheCheckersOwnResultsAreNotExtra) {
  FixtureRelease release;
  release.write("results/tmp/left-over", "x");
  EXPECT_EQ(release.problems(), std::vector<std::string>{});
}

// A missing, an altered and an extra file are each named, all of them at
// once; a binary gone is also a build's count that no longer holds.
TEST(Integrity, NamesEveryMissingAlteredAndExtraFile) {
  FixtureRelease release;
  fs::remove(release.dir.path() / "targets/sparc/addcall");
  release.write("LICENSE", "MIT.\n");
  release.write("targets/sparc/extra.o", "");
  release.write("notes.txt", "");
  EXPECT_EQ(release.problems(),
            (std::vector<std::string>{"altered: LICENSE", "missing: targets/sparc/addcall", "extra: notes.txt",
                                      "extra: targets/sparc/extra.o",
                                      "count: targets/sparc holds 1 binaries of 100 bytes, release.json says 2 "
                                      "binaries of 150 bytes"}));
}

TEST(Integrity, NoListOfSumsIsAFault) {
  FixtureRelease release;
  fs::remove(release.dir.path() / kChecksumsFile);
  const auto problems = release.problems();
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.front(), "missing: SHA256SUMS (the list of the release's files)");
}

}  // namespace
}  // namespace suite
