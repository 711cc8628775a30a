#include "test_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace suite {
namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  return dir;
}

// A run begun, read back and ended keeps what it was begun with and gains
// its end and its tests' wall time.
TEST(TestRun, BeginReadAndEnd) {
  const fs::path dir = fresh_dir("run-record");
  EXPECT_FALSE(read_run(dir));
  EXPECT_THROW(end_run(dir), std::runtime_error);
  const TestRun begun = begin_run(dir, 352.5, "2/3");
  EXPECT_TRUE(std::regex_match(begun.id, std::regex(R"(\d{8}T\d{6}Z-[0-9a-f]{6})"))) << begun.id;
  const auto read = read_run(dir);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, begun.id);
  EXPECT_EQ(read->started, begun.started);
  EXPECT_EQ(read->build_seconds, 352.5);
  EXPECT_EQ(read->shard, "2/3");
  EXPECT_EQ(read->ended, "");
  EXPECT_FALSE(read->test_seconds);

  const TestRun ended = end_run(dir);
  const auto again = read_run(dir);
  ASSERT_TRUE(again && again->test_seconds);
  EXPECT_EQ(again->id, begun.id);
  EXPECT_EQ(again->ended, ended.ended);
  EXPECT_GE(*again->test_seconds, 0);
  EXPECT_EQ(again->build_seconds, 352.5);

  EXPECT_FALSE(again->full);  // a quick run unless begun as a full one

  // A second run in the same directory is another run.
  EXPECT_NE(begin_run(dir, std::nullopt, "", true).id, begun.id);
  EXPECT_FALSE(read_run(dir)->build_seconds);
  EXPECT_TRUE(read_run(dir)->full);
}

TEST(TestRun, RefusesARecordThatIsNotOne) {
  const fs::path dir = fresh_dir("run-record-bad");
  fs::create_directories(dir);
  for (const char* text : {"{\"started\": \"2026-05-01T12:00:00Z\"}", "{\"run\": \"r\", \"started\": \"yesterday\"}",
                           "not json"}) {
    std::ofstream(run_file(dir)) << text;
    try {
      read_run(dir);
      ADD_FAILURE() << "read: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(run_file(dir).string()), std::string::npos) << e.what();
    }
  }
}

// Only a check given the id of the run in the results directory writes
// into that run; any other is apart.
TEST(TestRun, ACheckBelongsToTheRunInItsResultsDirectoryAlone) {
  const fs::path dir = fresh_dir("run-of-check");
  EXPECT_EQ(run_of_check(dir, "20260501T120000Z-abcdef"), "") << "no run begun";
  const std::string id = begin_run(dir, std::nullopt, "").id;
  const struct {
    const char* suite_run;
    std::string run;
  } rows[] = {
      {nullptr, ""},                       // by hand
      {"", ""},                            // set, but empty
      {"20260501T120000Z-abcdef", ""},     // an earlier run's test, still running
      {id.c_str(), id},
  };
  for (const auto& row : rows)
    EXPECT_EQ(run_of_check(dir, row.suite_run), row.run) << (row.suite_run ? row.suite_run : "unset");
}

}  // namespace
}  // namespace suite
