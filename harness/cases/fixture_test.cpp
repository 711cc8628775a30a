/*
 * Exercises the fixture functions against the real file system: a recipe is parsed from JSON text,
 * made inside a TempDir, and the resulting path is compared with what stat reports. The two owner
 * tests split on the effective uid, one for root and one for everyone else, so a single run skips
 * at least one of them.
 */
#include "fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "shown_owner.h"
#include "stat_report.h"
#include "subprocess.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

FixtureRecipe recipe(const char* text) { return parse_fixture(nlohmann::json::parse(text)); }

// Follows symbolic links, so a link reports its target's record. A failed query is recorded as a
// test failure and yields a zeroed record, and the test goes on.
struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

TEST(Fixture, MakesEachKindAndRemovesThemAll) {
  // Declared outside the block so that the path outlives the TempDir, whose destructor must have
  // removed everything by the last check.
  fs::path kept;
  {
    TempDir dir;
    kept = dir.path();
    // Gives each fixture a subdirectory of its own, since make_fixture wants an empty one.
    auto make = [&](const char* name, const char* text) {
      fs::create_directory(dir.path() / name);
      return make_fixture(recipe(text), dir.path() / name);
    };
    auto written = make("w", R"({"kind": "file", "size": 1234})");
    EXPECT_EQ(stat_of(written).st_size, 1234);
    EXPECT_GT(stat_of(written).st_blocks, 0);
    auto sparse = make("s", R"({"kind": "file", "size": 4294967296, "sparse": true})");
    // 4294967296 is 2^32, so a size cut to 32 bits anywhere on the way would show as 0.
    EXPECT_EQ(stat_of(sparse).st_size, 4294967296);
    EXPECT_EQ(stat_of(sparse).st_blocks, 0) << "a sparse file must not take 4 GiB of disk";
    EXPECT_TRUE(S_ISDIR(stat_of(make("d", R"({"kind": "directory"})")).st_mode));
    auto link = make("l", R"({"kind": "symlink", "to": {"kind": "file", "size": 7}})");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(stat_of(link).st_size, 7);
    // symlink_status does not follow links, so even a dangling link left at the path would fail
    // this.
    EXPECT_FALSE(fs::exists(fs::symlink_status(make("m", R"({"kind": "missing"})"))));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(Fixture, GivesAFileItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  auto owned = make_fixture(recipe(R"({"kind": "file", "uid": 4294967294})"), dir.path());
  EXPECT_EQ(stat_of(owned).st_uid, 4294967294u);
  // 4294967294 is 2^32 - 2, which read as a signed 32-bit int is -2.
  EXPECT_EQ(stat_fields(owned).at("uid"), -2);
}

// Run by anyone but root, the file stays the harness's and a namespace of
// the program's own shows it as owned by the id the case names; what the
// harness expects the program to read is what a program there reads.
TEST(Fixture, AnOwnerItCannotGiveIsShownInstead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root gives the file its owner (GivesAFileItsOwner)";
  if (auto why = cannot_show_owner(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const auto wanted = recipe(R"({"kind": "symlink", "to": {"kind": "file", "uid": 4294967294}})");
  // The link's own recipe names no uid; the owner is found through its target.
  ASSERT_EQ(owner_to_show(wanted), 4294967294u);
  auto owned = make_fixture(wanted, dir.path());
  EXPECT_EQ(stat_of(owned).st_uid, ::geteuid());
  SpawnRequest request;
  // -L makes stat report the file behind the link rather than the link itself.
  request.argv = shown_owner_command(4294967294u, {"stat", "-L", "-c", "%u %g", owned.string()});
  const SpawnResult seen = spawn_and_wait(request);
  ASSERT_EQ(seen.exit_status, 0) << seen.stderr_bytes;
  const auto fields = stat_fields(owned, shown_owner_view(4294967294u));
  EXPECT_EQ(fields.at("uid"), -2);
  // stat prints ids unsigned, so the signed gid is cast back before the texts are compared.
  EXPECT_EQ(seen.stdout_bytes, "4294967294 " + std::to_string(static_cast<std::uint32_t>(fields.at("gid"))) + "\n");
  EXPECT_EQ(owner_to_show(parse_fixture({{"kind", "file"}, {"uid", ::geteuid()}})), std::nullopt)
      << "a file of the harness's own user needs no namespace";
}

TEST(Fixture, RejectsWhatItCannotMake) {
  // In turn: an unknown kind, a misspelt key, a key that belongs to another kind, and a link
  // without its target.
  for (const char* text : {R"({"kind": "fifo"})", R"({"kind": "file", "sise": 3})",
                           R"({"kind": "file", "to": {"kind": "file"}})", R"({"kind": "symlink"})"})
    EXPECT_ANY_THROW(recipe(text)) << text;
}

}  // namespace
}  // namespace suite
