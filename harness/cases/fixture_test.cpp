#include "fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "case_runner.h"
#include "stat_report.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

FixtureRecipe recipe(const char* text) { return parse_fixture(nlohmann::json::parse(text)); }

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

TEST(Fixture, MakesEachKindAndRemovesThemAll) {
  fs::path kept;
  {
    TempDir dir;
    kept = dir.path();
    auto make = [&](const char* name, const char* text) {
      fs::create_directory(dir.path() / name);
      return make_fixture(recipe(text), dir.path() / name);
    };
    auto written = make("w", R"({"kind": "file", "size": 1234})");
    EXPECT_EQ(stat_of(written).st_size, 1234);
    EXPECT_GT(stat_of(written).st_blocks, 0);
    auto sparse = make("s", R"({"kind": "file", "size": 4294967296, "sparse": true})");
    EXPECT_EQ(stat_of(sparse).st_size, 4294967296);
    EXPECT_EQ(stat_of(sparse).st_blocks, 0) << "a sparse file must not take 4 GiB of disk";
    EXPECT_TRUE(S_ISDIR(stat_of(make("d", R"({"kind": "directory"})")).st_mode));
    auto link = make("l", R"({"kind": "symlink", "to": {"kind": "file", "size": 7}})");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(stat_of(link).st_size, 7);
    EXPECT_FALSE(fs::exists(fs::symlink_status(make("m", R"({"kind": "missing"})"))));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(Fixture, GivesAFileItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  auto owned = make_fixture(recipe(R"({"kind": "file", "uid": 4294967294})"), dir.path());
  EXPECT_EQ(stat_of(owned).st_uid, 4294967294u);
  EXPECT_EQ(stat_fields(owned).at("uid"), -2);
}

TEST(Fixture, RejectsWhatItCannotMake) {
  for (const char* text : {R"({"kind": "fifo"})", R"({"kind": "file", "sise": 3})",
                           R"({"kind": "file", "to": {"kind": "file"}})", R"({"kind": "symlink"})"})
    EXPECT_ANY_THROW(recipe(text)) << text;
}

TEST(StatReport, ConvertsEachFieldAsAnIntAndZeroesAFailedQuery) {
  TempDir dir;
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  auto four_gib = make_fixture(recipe(R"({"kind": "file", "size": 4294967296, "sparse": true})"), dir.path() / "a");
  auto past_two = make_fixture(recipe(R"({"kind": "file", "size": 2147484882, "sparse": true})"), dir.path() / "b");
  auto f = stat_fields(four_gib);
  EXPECT_EQ(f.at("res"), 0);
  EXPECT_EQ(f.at("size"), 0);
  EXPECT_EQ(f.at("mode"), 0100644);
  EXPECT_EQ(f.at("mtime"), static_cast<std::int32_t>(stat_of(four_gib).st_mtime));
  EXPECT_EQ(stat_fields(past_two).at("size"), -2147482414);
  for (const auto& failed : {stat_fields(dir.path() / "none"), stat_fields(std::nullopt)}) {
    ASSERT_EQ(failed.size(), 14u);
    for (const auto& [name, value] : failed) EXPECT_EQ(value, name == "res" ? -1 : 0) << name;
  }
}

TEST(StatReport, FillsATemplateAndRefusesUnknownNames) {
  std::map<std::string, std::int32_t> v = {{"res", -1}, {"size", 1234}};
  EXPECT_EQ(expand_template("res: {res}\nsize: {size}\n", v), "res: -1\nsize: 1234\n");
  EXPECT_THROW(expand_template("{sise}", v), std::runtime_error);
  EXPECT_THROW(expand_template("size: {size", v), std::runtime_error);
}

TEST(RunCases, MakesFixturesAndExpectsWhatTheHarnessStatSees) {
  // coreutils' stat stands in for a sample: the case gives it the fixture's
  // path and expects the size and link count from the harness's own stat.
  Case c;
  c.name = "fixture";
  c.fixture = recipe(R"({"kind": "symlink", "to": {"kind": "directory"}})");
  c.args = {"-L", "-c", "%s %h %i", "{fixture}"};
  c.stat_path = "{fixture}";
  c.stdout_template = "{size} {nlink} {ino}\n";
  c.expected_status = 0;
  CaseTable table;
  table.cases = {c};
  TargetInfo native;
  native.target = "x86_64";
  auto results = run_cases(table, native, "/usr/bin/stat", 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].verdict, CaseResult::Verdict::pass) << results[0].detail;
  EXPECT_EQ(results[0].test_case, &table.cases[0]);
}

}  // namespace
}  // namespace suite
