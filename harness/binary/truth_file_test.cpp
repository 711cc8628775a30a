/*
 * Checks that the truth file's reader and writer agree with each other and with the format. One
 * sample text, kTruth, feeds the tests that read: it is written to a temporary directory, parsed
 * by read_truth, and then compared member by member, written back out, or damaged in one place to
 * provoke an error. The tests share no state but that constant, and each one that touches files
 * makes its own TempDir, so they can run in any order.
 */
#include "truth_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "temp_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// A small truth file with every key the format has, the optional ones
// included: two functions of the source (one sized from .pdata), one of the
// C library with an alias, one of the C++ runtime; an absolute jump table
// of four entries and a base-relative one; a direct call and a tail call;
// the debug build's types and lines; and what is missing.
const char* kTruth = R"({"format": 1, "binary": "argcase2",
  "addresses": {"convention": "link-time virtual addresses", "image_base": 4194304, "pie": false},
  "functions": [
    {"name": "main", "start": 4096, "size": 64, "section": ".text", "origin": "source"},
    {"name": "helper", "start": 4160, "size": 16, "section": ".text", "origin": "source", "size_from": "pdata"},
    {"name": "printf", "aliases": ["_IO_printf"], "start": 8192, "size": 32, "section": ".text", "origin": "libc"},
    {"name": "_ZNSt6vectorIiSaIiEED2Ev", "start": 8256, "size": 16, "section": ".text", "origin": "cxxruntime"}],
  "jump_tables": [
    {"function": "main", "jump": 4120, "table": 12288, "entry_size": 4, "form": "absolute",
     "count": 4, "targets": [4124, 4132, 4140, 4132]},
    {"function": "helper", "jump": 4170, "table": 12320, "entry_size": 2, "form": "base-relative",
     "base": 16384, "base_symbol": "_gp", "scale": 4, "count": 1, "targets": [4172]}],
  "calls": [{"function": "main", "address": 4100, "callee": "helper", "target": 4160},
            {"function": "helper", "address": 4174, "callee": "indirect", "tail": true}],
  "types": {"from": "debug/argcase2",
            "functions": [{"name": "main", "result": "int", "parameters": [{"name": "argc", "type": "int"}], "variadic": false}],
            "globals": [{"name": "a", "type": "int [10]"}],
            "records": [{"name": "struct pair", "size": 8, "typedefs": ["pair"],
                         "fields": [{"name": "cur", "type": "int", "offset": 0, "size": 4}]}]},
  "lines": {"from": "debug/argcase2", "file": "test/source/argcase.c", "note": "rows of the debug build",
            "functions": ["main"], "not_carried": [{"function": "helper", "why": "its code differs"}],
            "rows": [{"start": 4096, "end": 4104, "line": 12}]},
  "missing": {"jump_tables": ["printf: not in the disassembly"], "function_sizes": "a COFF symbol table records no sizes"}})";

// Swaps the first occurrence of `from` for `to` in a copy, so the caller's text stays whole. First
// matters: "start": 4096 stands both in main's entry and in the line row, and the edit lands on
// main's. When `from` is absent the expectation prints it, and replace then throws out_of_range,
// so a row cannot quietly test the unedited text.
std::string with(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Returns the file's text for an exact comparison; a file that cannot be opened gives "".
std::string contents(const fs::path& path) {
  std::ostringstream out;
  out << std::ifstream(path).rdbuf();
  return out.str();
}

TEST(TruthFile, NamesTheFileAfterTheDeliverable) {
  EXPECT_EQ(truth_path("test/win64", "argcase1"), fs::path("test/win64/argcase1.truth.json"));
  // The suffix has to end the name and something has to precede it: the bare suffix and the .tmp
  // name both give "".
  const std::pair<const char*, const char*> rows[] = {
      {"argcase1.truth.json", "argcase1"},
      {".truth.json", ""},
      {"argcase1.exe", ""},
      {"argcase1.truth.json.tmp", ""},
  };
  for (const auto& [name, deliverable] : rows) EXPECT_EQ(truth_file_deliverable(name), deliverable) << name;
}

TEST(TruthFile, ReadsEveryKey) {
  TempDir dir("truth-file");
  const auto path = truth_path(dir.path(), "argcase2");
  // The unnamed stream closes at the end of this statement, so the whole text is on disk before
  // the read.
  std::ofstream(path) << kTruth;
  const Truth truth = read_truth(path);
  EXPECT_EQ(truth.path, path);
  EXPECT_EQ(truth.binary, "argcase2");
  EXPECT_EQ(truth.image_base, 4194304u);
  EXPECT_FALSE(truth.pie);
  // The sizes are asserted rather than expected, because the indexing below would run past the end
  // of a shorter vector.
  ASSERT_EQ(truth.functions.size(), 4u);
  EXPECT_EQ(truth.functions[1].size_from, "pdata");
  EXPECT_EQ(truth.functions[2].aliases, std::vector<std::string>{"_IO_printf"});
  EXPECT_EQ(truth.functions[3].origin, "cxxruntime");
  ASSERT_EQ(truth.jump_tables.size(), 2u);
  EXPECT_EQ(truth.jump_tables[0].targets, (std::vector<std::uint64_t>{4124, 4132, 4140, 4132}));
  // The absolute table has neither base nor scale in the text, so it shows what a left-out key
  // becomes: no base, and a scale of 1.
  EXPECT_EQ(truth.jump_tables[0].base, std::nullopt);
  EXPECT_EQ(truth.jump_tables[0].scale, 1u);
  EXPECT_EQ(truth.jump_tables[1].base, 16384u);
  EXPECT_EQ(truth.jump_tables[1].scale, 4u);
  // The table's jump, 4120, lies in main's range, 4096 up to 4160.
  ASSERT_NE(truth.owner(truth.jump_tables[0]), nullptr);
  EXPECT_EQ(truth.owner(truth.jump_tables[0])->name, "main");
  ASSERT_EQ(truth.calls.size(), 2u);
  EXPECT_EQ(truth.calls[0].target, 4160u);
  EXPECT_EQ(truth.calls[1].target, std::nullopt);
  EXPECT_TRUE(truth.calls[1].tail);
  ASSERT_TRUE(truth.types && truth.lines);
  EXPECT_EQ(truth.types->records.at(0).fields.at(0).size, 4u);
  EXPECT_EQ(truth.lines->rows.at(0).line, 12);
  EXPECT_EQ(truth.missing.jump_tables, std::vector<std::string>{"printf: not in the disassembly"});
  EXPECT_EQ(truth.missing.types, "");

  nlohmann::json document = nlohmann::json::parse(kTruth);
  // A null stands for facts the binary has none of. The sample's "missing" gives no reason for
  // either, and the file must still be read.
  document["types"] = document["lines"] = nullptr;
  std::ofstream(path) << document;
  const Truth without = read_truth(path);
  EXPECT_FALSE(without.types);
  EXPECT_FALSE(without.lines);
}

// What is written is the file as it was read, one space of indentation and
// keys in name order; read back, it is the same truth. An unchanged file is
// left alone.
TEST(TruthFile, WritesWhatItReadsAndOnlyWhenItChanges) {
  TempDir dir("truth-file");
  const auto given = dir.path() / "given.truth.json", written = dir.path() / "written.truth.json";
  std::ofstream(given) << kTruth;
  Truth truth = read_truth(given);
  write_truth(written, truth);
  // The parser's objects keep their keys sorted, so dump(1) yields name order with one space of
  // indentation. Comparing bytes also shows that optional keys absent from the sample, such as
  // main's aliases, are not written as empty ones.
  EXPECT_EQ(contents(written), nlohmann::json::parse(kTruth).dump(1) + "\n");
  // Equality covers the path too, so it has to name the second file before the two truths can
  // match.
  truth.path = written;
  EXPECT_EQ(read_truth(written), truth);

  // Setting the time back an hour makes a needless rewrite visible, even where the file system's
  // clock is coarse.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(written, old);
  write_truth(written, truth);
  EXPECT_EQ(fs::last_write_time(written), old) << "an unchanged file is written again";
  // One changed size, 64 to 65, is enough to make the content differ, so this write must go
  // through.
  truth.functions[0].size = 65;
  write_truth(written, truth);
  EXPECT_EQ(read_truth(written), truth);
  // The rename must leave no temporary file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "written.truth.json.tmp"));
}

TEST(TruthFile, RefusesAMalformedFileSayingWhatIsWrong) {
  // `why` labels a failure in the test's output; `says` is the part of the message that must
  // appear, so the rest of the wording may change freely.
  struct Row {
    const char* why;
    std::string text;
    const char* says;
  };
  const std::string t = kTruth;
  // Each row breaks one rule and leaves the rest of the text valid, so the message can come from
  // that rule alone. The unlisted function needs two edits: with its name changed but its jump
  // still 4120, the table would belong to main by address. A jump at 1 lies in no listed function,
  // so both lookups fail.
  const Row rows[] = {
      {"not JSON", "{\"format\": 1,", "parse error"},
      {"another format", with(t, "\"format\": 1", "\"format\": 2"), "format 2 is not 1"},
      {"no functions", with(t, "\"functions\"", "\"function_list\""), "has no \"functions\""},
      {"a start that is text", with(t, "\"start\": 4096", "\"start\": \"0x1000\""),
       "functions[0].start is not a non-negative integer"},
      {"a negative start", with(t, "\"start\": 4096", "\"start\": -4"), "functions[0].start is not"},
      {"an alias that is not text", with(t, "[\"_IO_printf\"]", "[7]"), "functions[2].aliases[0] is not a string"},
      {"an unknown origin", with(t, "\"origin\": \"libc\"", "\"origin\": \"glibc\""), "functions[2].origin is \"glibc\""},
      {"fewer targets than entries", with(t, "\"count\": 4", "\"count\": 5"), "has 4 targets for 5 entries"},
      {"a table of an unlisted function",
       with(with(t, "\"function\": \"main\"", "\"function\": \"other\""), "\"jump\": 4120", "\"jump\": 1"),
       "belongs to other, which the file does not list"},
      {"pie not a truth value", with(t, "\"pie\": false", "\"pie\": 0"), "addresses.pie is not true or false"},
      {"no calls", with(t, "\"calls\"", "\"call_list\""), "has no \"calls\""},
      {"a call without its callee", with(t, "\"callee\": \"helper\", ", ""), "calls[0] has no \"callee\""},
      {"a field's offset that is text", with(t, "\"offset\": 0", "\"offset\": \"0\""),
       "types.records[0].fields[0].offset is not a non-negative integer"},
      {"a line row without its line", with(t, ", \"line\": 12", ""), "lines.rows[0] has no \"line\""},
      {"a reason that is not text", with(t, "\"a COFF symbol table records no sizes\"", "1"),
       "missing.function_sizes is not a string"},
  };
  TempDir dir("truth-file");
  // The rows reuse one path, since opening the stream truncates what the row before left there.
  for (const Row& row : rows) {
    const auto path = dir.path() / "x.truth.json";
    std::ofstream(path) << row.text;
    try {
      read_truth(path);
      // This records a failure without leaving the loop, so the remaining rows are still tried.
      ADD_FAILURE() << row.why << ": read without an error";
    } catch (const std::runtime_error& e) {
      // The handler takes runtime_error, which the JSON library's own exceptions do not derive
      // from, so the reader has to turn a parse error into one that also names the file.
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << row.why << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << row.why << ": names no file";
    }
  }
  try {
    read_truth(dir.path() / "missing.truth.json");
    ADD_FAILURE() << "a missing file read without an error";
  } catch (const std::runtime_error& e) {
    // A missing file gets a message of its own that tells the user which command makes it.
    EXPECT_NE(std::string(e.what()).find("is missing: ./suite build"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace suite
