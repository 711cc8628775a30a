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

// The owners a program sees through a user namespace's mapping: the ids
// mapped show as themselves, every other as the overflow ids (told apart
// here, 65534 and 65533, so that a swap shows).
struct OwnerRow {
  const char* name;
  bool missing;         // the path does not exist
  bool view;            // seen through a view at all
  bool uid_mapped;      // the file's owner is the mapped user
  bool gid_mapped;      // the file's group is the mapped group
  bool expect_own_uid;  // else the overflow uid (or 0 for a failed query)
  bool expect_own_gid;
};

const OwnerRow kOwnerRows[] = {
    {"no view: the ids as they are", false, false, false, false, true, true},
    {"owner and group mapped: themselves", false, true, true, true, true, true},
    {"neither mapped: the overflow ids", false, true, false, false, false, false},
    {"only the owner mapped: the group overflows", false, true, true, false, true, false},
    {"a failed query: its zeros stay zeros", true, true, false, false, false, false},
};

TEST(StatReport, ShowsOwnersThroughAUserNamespacesMapping) {
  TempDir dir;
  const fs::path file = make_fixture(recipe(R"({"kind": "file", "size": 3})"), dir.path());
  const struct stat st = stat_of(file);
  for (const OwnerRow& row : kOwnerRows) {
    SCOPED_TRACE(row.name);
    std::optional<OwnerView> view;
    if (row.view)
      view = OwnerView{row.uid_mapped ? st.st_uid : st.st_uid + 1, row.gid_mapped ? st.st_gid : st.st_gid + 1,
                       65534, 65533};
    const auto f = stat_fields(row.missing ? dir.path() / "none" : file, view);
    EXPECT_EQ(f.at("res"), row.missing ? -1 : 0);
    const std::int32_t other_uid = row.missing ? 0 : 65534, other_gid = row.missing ? 0 : 65533;
    EXPECT_EQ(f.at("uid"), row.expect_own_uid ? static_cast<std::int32_t>(st.st_uid) : other_uid);
    EXPECT_EQ(f.at("gid"), row.expect_own_gid ? static_cast<std::int32_t>(st.st_gid) : other_gid);
    if (!row.missing) EXPECT_EQ(f.at("ino"), static_cast<std::int32_t>(st.st_ino));  // nothing else changes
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
