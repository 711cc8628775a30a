#include "truth_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace suite {
namespace {

// A small truth file: two functions of the source, one of the C library
// (an alias of it shares its start), one of the C++ runtime, one jump table
// of four entries.
const char* kTruth = R"({"format": 1, "binary": "argcase2",
  "addresses": {"convention": "link-time virtual addresses", "image_base": 4194304, "pie": false},
  "functions": [
    {"name": "main", "start": 4096, "size": 64, "section": ".text", "origin": "source"},
    {"name": "helper", "start": 4160, "size": 16, "section": ".text", "origin": "source"},
    {"name": "printf", "start": 8192, "size": 32, "section": ".text", "origin": "libc"},
    {"name": "_IO_printf", "start": 8192, "size": 32, "section": ".text", "origin": "libc"},
    {"name": "_ZNSt6vectorIiSaIiEED2Ev", "start": 8256, "size": 16, "section": ".text", "origin": "cxxruntime"}],
  "jump_tables": [{"function": "main", "jump": 4120, "table": 12288, "entry_size": 4, "form": "absolute",
                   "count": 4, "targets": [4124, 4132, 4140, 4132]}],
  "calls": [], "types": {}, "lines": {}})";

std::string with(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(TruthReader, ReadsFunctionsAndJumpTables) {
  TempDir dir("truth-reader");
  const auto path = truth_path(dir.path(), "argcase2");
  EXPECT_EQ(path.filename(), "argcase2.truth.json");
  std::ofstream(path) << kTruth;
  Truth truth = read_truth(path);
  EXPECT_EQ(truth.binary, "argcase2");
  EXPECT_EQ(truth.image_base, 4194304u);
  EXPECT_FALSE(truth.pie);
  ASSERT_EQ(truth.functions.size(), 5u);
  EXPECT_EQ(truth.functions[2].origin, "libc");
  EXPECT_EQ(truth.functions[4].origin, "cxxruntime");
  ASSERT_EQ(truth.jump_tables.size(), 1u);
  EXPECT_EQ(truth.jump_tables[0].targets, (std::vector<std::uint64_t>{4124, 4132, 4140, 4132}));
  ASSERT_NE(truth.owner(truth.jump_tables[0]), nullptr);
  EXPECT_EQ(truth.owner(truth.jump_tables[0])->name, "main");
}

TEST(TruthReader, RefusesAMalformedFileSayingWhatIsWrong) {
  struct Row {
    const char* why;
    std::string text;
    const char* says;
  };
  const std::string t = kTruth;
  const Row rows[] = {
      {"not JSON", "{\"format\": 1,", "parse error"},
      {"another format", with(t, "\"format\": 1", "\"format\": 2"), "format 2 is not 1"},
      {"no functions", with(t, "\"functions\"", "\"function_list\""), "has no \"functions\""},
      {"a start that is text", with(t, "\"start\": 4096", "\"start\": \"0x1000\""),
       "functions[0].start is not a non-negative integer"},
      {"a negative start", with(t, "\"start\": 4096", "\"start\": -4"), "functions[0].start is not"},
      {"an unknown origin", with(t, "\"origin\": \"libc\"", "\"origin\": \"glibc\""), "functions[2].origin is \"glibc\""},
      {"fewer targets than entries", with(t, "\"count\": 4", "\"count\": 5"), "has 4 targets for 5 entries"},
      {"a table of an unlisted function",
       with(with(t, "\"function\": \"main\"", "\"function\": \"other\""), "\"jump\": 4120", "\"jump\": 1"),
       "belongs to other, which the file does not list"},
      {"pie not a truth value", with(t, "\"pie\": false", "\"pie\": 0"), "addresses.pie is not true or false"},
  };
  TempDir dir("truth-reader");
  for (const Row& row : rows) {
    const auto path = dir.path() / "x.truth.json";
    std::ofstream(path) << row.text;
    try {
      read_truth(path);
      ADD_FAILURE() << row.why << ": read without an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << row.why << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << row.why << ": names no file";
    }
  }
  try {
    read_truth(dir.path() / "missing.truth.json");
    ADD_FAILURE() << "a missing file read without an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is missing: ./suite build"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace suite
