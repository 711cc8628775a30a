#include "stat_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "fixture.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

FixtureRecipe recipe(const char* text) { return parse_fixture(nlohmann::json::parse(text)); }

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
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

}  // namespace
}  // namespace suite
