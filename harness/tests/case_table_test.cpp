/*
 * Writes small JSON case tables to the test's temporary directory and passes them to
 * load_case_table. One test loads a table that uses many features at once and checks the resulting
 * fields; the other feeds in faulty tables and checks that each is refused with a message that
 * points at its fault. Together they fix what the loader fills in by itself, what it leaves unset
 * and what it must not let through.
 */
#include "case_table.h"

#include <gtest/gtest.h>

#include <fstream>

namespace suite {
namespace {

// The stream is a temporary, so it is closed and its bytes are written out by the end of that
// statement, before the loader opens the path. Opening truncates, so a name can be used again with
// shorter text.
std::filesystem::path write_table(const std::string& name, const std::string& text) {
  auto path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path) << text;
  return path;
}

TEST(CaseTable, ReadsCountsWordsSkipsAndSymbols) {
  auto path = write_table("good.json", R"({
    "source": "s.c",
    "symbols": {"main": {"linkage": "external", "kind": "function"},
                "gca": {"linkage": "external", "kind": "object", "size": 5, "section": ".data",
                        "target_sections": {"ppc": ".sdata"}, "target_sections_reason": "small data"}},
    "calls": {"c1": ["c2"], "c2": ["c1"]},
    "cases": [
      {"name": "count 3", "argc": 3, "stdout": "x\n", "status": 0},
      {"name": "words", "args": ["a b", ""], "stdin": "7 word", "stdout": "y", "status": null},
      {"name": "count 0", "argc": 0, "skip": "exec cannot make it"},
      {"name": "big", "argc": 2, "stdout": "", "status": 0, "labels": ["slow"],
       "targets": ["x86_64"], "targets_reason": "too slow emulated", "timeout": 99},
      {"name": "stat", "fixture": {"kind": "directory"}, "args": ["{fixture}"], "stat": "{fixture}",
       "stdout_template": "report", "status": 0}
    ],
    "stdout_templates": {"report": "res: {res}\n"},
    "binaries": [
      {"deliverables": ["s1"], "imports": ["puts"], "not_imports": ["printf"], "pie": false},
      {"distinct_addresses": ["f1", "f2"], "note": "every build"}
    ]})");
  CaseTable t = load_case_table(path);
  // Fatal, because the checks below index into the cases and would read past the end of a shorter
  // vector.
  ASSERT_EQ(t.cases.size(), 5u);
  // The case names its template "report" and gets that template's text, with {res} still in place.
  // {fixture} likewise stays as written after loading.
  EXPECT_EQ(t.cases[4].stdout_template, "res: {res}\n");
  EXPECT_EQ(t.cases[4].stat_path, "{fixture}");
  EXPECT_EQ(t.cases[4].fixture->kind, FixtureRecipe::Kind::directory);
  // argc counts the program's own name, so an argc of 3 yields two made-up arguments, a1 and a2.
  EXPECT_EQ(t.cases[0].args, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(t.cases[0].expected_status, 0);
  // Arguments arrive as written: the space does not split the first, and the empty second one is
  // kept.
  EXPECT_EQ(t.cases[1].args, (std::vector<std::string>{"a b", ""}));
  EXPECT_EQ(t.cases[1].stdin_bytes, "7 word");
  // A status written as null loads as no expectation. Leaving the key out is different: the test
  // below expects that to be rejected.
  EXPECT_FALSE(t.cases[1].expected_status.has_value());
  // This case has neither stdout nor status and still loads, since it is skipped. It lists no
  // targets, so its reason holds for sparc too.
  EXPECT_EQ(t.cases[2].skip_reason("sparc"), "exec cannot make it");
  // The case lists x86_64 alone, so another target gets targets_reason as its reason to skip,
  // while x86_64 gets an empty string, meaning that it runs.
  EXPECT_EQ(t.cases[3].skip_reason("sparc"), "too slow emulated");
  EXPECT_EQ(t.cases[3].skip_reason("x86_64"), "");
  EXPECT_EQ(t.cases[3].timeout_seconds, 99);
  ASSERT_EQ(t.symbols.size(), 2u);
  // The table gives main first, yet gca is at index 0: the symbols do not keep the order of the
  // text.
  EXPECT_EQ(t.symbols[0].name, "gca");
  EXPECT_EQ(t.symbols[0].size, 5u);
  ASSERT_EQ(t.binaries.size(), 2u);
  EXPECT_EQ(t.binaries[0].deliverables, (std::vector<std::string>{"s1"}));
  EXPECT_EQ(t.binaries[0].imports, (std::vector<std::string>{"puts"}));
  EXPECT_EQ(t.binaries[0].not_imports, (std::vector<std::string>{"printf"}));
  // The rule says false outright, which must stay distinct from the second rule, where pie is
  // absent and the optional is empty.
  EXPECT_EQ(t.binaries[0].pie, false);
  EXPECT_TRUE(t.binaries[1].deliverables.empty());
  EXPECT_FALSE(t.binaries[1].pie.has_value());
  EXPECT_EQ(t.binaries[1].distinct_addresses, (std::vector<std::string>{"f1", "f2"}));
  // An entry for the target wins over the general section: ppc gets .sdata, while mips has no
  // entry and falls back to .data.
  EXPECT_EQ(t.symbols[0].section_on("ppc"), ".sdata");
  EXPECT_EQ(t.symbols[0].section_on("mips"), ".data");
  // c1 and c2 call each other, so a cycle in the calls has to load.
  EXPECT_EQ(t.calls.at("c2"), (std::vector<std::string>{"c1"}));
}

// The faults include misspelt keys, missing expectations and rules that check nothing: if
// accepted, such a table could leave a check out without any test failing.
TEST(CaseTable, RejectsTablesThatWouldPassQuietly) {
  struct Row {
    const char* text;
    // A fragment that the error must contain, so that a table refused for some unrelated reason
    // does not count as a pass. "binaries rule 1" is expected for the first rule, so messages
    // number rules from one.
    const char* message_has;
  } rows[] = {
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "status": 0}]})", "case n"},  // no stdout
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": ""}]})", "case n"},  // no status
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "stdot": ""}]})",
       "unknown key 'stdot'"},
      {R"({"source": "s.c", "cases": [{"name": "n", "args": [], "argc": 1, "stdout": "", "status": 0}]})",
       "either args or argc"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "targets": ["x"]}]})",
       "case n"},  // a limit without its reason
      {R"({"source": "s.c", "cases": []})", "no cases"},
      {R"({"source": "s.c", "symbols": {"f": {"linkage": "static", "kind": "function"}}, "cases": [
          {"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "symbol f"},
      {R"({"source": "s.c", "binaries": [{"inports": ["puts"]}], "cases": [
          {"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "binaries rule 1: unknown key 'inports'"},
      {R"({"source": "s.c", "binaries": [{"deliverables": ["s1"]}], "cases": [
          {"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "checks nothing"},
      {R"({"source": "s.c", "binaries": [{"imports": []}], "cases": [
          {"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "imports must name something"},
      {R"({"source": "s.c", "binaries": [{"distinct_addresses": ["f1"]}], "cases": [
          {"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "two names or more"},
      {R"({"source": "s.c", "symbols": {"g": {"linkage": "external", "kind": "object",
          "target_sections": {"ppc": ".sdata"}}}, "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0}]})",
       "symbol g"},  // a per-target section without its reason
      {R"({"source": "s.c", "cases": [{"name": "n", "stdout_template": "t", "status": 0}]})",
       "no stdout template named 't'"},
      {R"({"source": "s.c", "stdout_templates": {"t": "{res}"}, "cases": [
          {"name": "n", "stdout_template": "t", "stdout": "", "status": 0}]})", "not both"},
      {R"({"source": "s.c", "cases": [{"name": "n", "args": ["{fixture}"], "stdout": "", "status": 0}]})",
       "makes none"},
      {R"({"source": "s.c", "cases": [{"name": "n", "stat": "/", "stdout": "", "status": 0}]})",
       "has none"},
      {R"({"source": "s.c", "symbls": {}, "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0}]})",
       "unknown key 'symbls'"},
      {R"({"source": "s.c", "symbols": {"a": {"linkage": "external", "kind": "object", "sise": 40}},
          "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0}]})", "unknown key 'sise'"},
      {R"({"source": )", "parse"},
  };
  for (const auto& row : rows) {
    auto path = write_table("bad.json", row.text);
    // Caught by hand because the message matters as well as the throw. An exception of another
    // type is not caught here and ends the test with the remaining rows untried.
    try {
      load_case_table(path);
      // Not fatal, so the remaining rows still run; the table's text tells which one got through.
      ADD_FAILURE() << "accepted: " << row.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.message_has), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace suite
