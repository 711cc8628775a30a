/*
 * Checks load_case_table from both sides: JSON tables that must load, compared field by field, and
 * tables that must be refused with a telling message. Each test writes its table as a real file,
 * because the loader looks for expected outputs and shared reasons beside the table. The files go
 * into one temporary directory that the tests of a process share, so a file left there is visible
 * to tables loaded later. The refusal tests walk rows that pair a table text with a fragment of
 * the error it must raise, and a row that is wrongly accepted does not stop the rows after it.
 */
#include "case_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"

namespace suite {
namespace {

// The loader checks the names in not_on against this list. One refusal row expects the message to
// print it in this very order, so a change here has to be made there too. It does not bound
// target_sections: the first table names ppc, which is absent here, and must still load.
const std::vector<std::string> kTargets = {"sparc", "i686", "x86_64", "mips"};

// Tables are written into a directory of their own, since a table reads
// the files beside it (its expected outputs, the shared reasons).
const std::filesystem::path& table_dir() {
  // Made at the first call and kept until the process exits, so the paths handed out stay valid
  // from one test to the next.
  static TempDir dir;
  return dir.path();
}

// Replaces a file of the same name, which lets the refusal loops reuse bad.json for each row.
// Parent directories are made first because a name may hold one, as s/trace.stdout does.
std::filesystem::path write_file(const std::string& name, const std::string& text) {
  auto path = table_dir() / name;
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller can load the file.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::filesystem::path write_table(const std::string& name, const std::string& text) { return write_file(name, text); }

// One table that uses many features together. The skipped case gives neither stdout nor status and
// must still load, while a case that runs is refused without them, as the next test shows.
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
       "not_on": {"sparc": "too slow emulated"}, "timeout": 99},
      {"name": "stat", "fixture": {"kind": "directory"}, "args": ["{fixture}"], "stat": "{fixture}",
       "stdout_template": "report", "status": 0}
    ],
    "stdout_templates": {"report": "res: {res}\n"},
    "binaries": [
      {"deliverables": ["s1"], "imports": ["puts"], "not_imports": ["printf"], "pie": false},
      {"distinct_addresses": ["f1", "f2"], "note": "every build"}
    ]})");
  CaseTable t = load_case_table(path, kTargets);
  // A fatal assertion, since the lines below index the vector and would read past its end if a
  // case were lost.
  ASSERT_EQ(t.cases.size(), 5u);
  // The case holds the template's text, not its name "report"; the {res} in it is still unexpanded
  // after loading.
  EXPECT_EQ(t.cases[4].stdout_template, "res: {res}\n");
  EXPECT_EQ(t.cases[4].stat_path, "{fixture}");
  EXPECT_EQ(t.cases[4].fixture->kind, FixtureRecipe::Kind::directory);
  // argc counts the program's own name: argc 3 leaves two arguments to make up, a1 and a2.
  EXPECT_EQ(t.cases[0].args, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(t.cases[0].expected_status, 0);
  EXPECT_EQ(t.cases[1].args, (std::vector<std::string>{"a b", ""}));
  EXPECT_EQ(t.cases[1].stdin_bytes, "7 word");
  // A status written as null loads as no expectation, which differs from leaving the key out: that
  // is an error.
  EXPECT_FALSE(t.cases[1].expected_status.has_value());
  // A plain skip holds for the whole case, so asking about any one target gives its reason; not_on
  // below answers only for the targets it names. An empty reason means that the case runs.
  EXPECT_EQ(t.cases[2].skip_reason("sparc"), "exec cannot make it");
  EXPECT_EQ(t.cases[3].skip_reason("sparc"), "too slow emulated");
  EXPECT_EQ(t.cases[3].skip_reason("x86_64"), "");
  EXPECT_EQ(t.cases[3].timeout_seconds, 99);
  ASSERT_EQ(t.symbols.size(), 2u);
  // The table lists main before gca, yet gca comes first here: the symbols are in name order, not
  // in the order written.
  EXPECT_EQ(t.symbols[0].name, "gca");
  EXPECT_EQ(t.symbols[0].size, 5u);
  ASSERT_EQ(t.binaries.size(), 2u);
  EXPECT_EQ(t.binaries[0].deliverables, (std::vector<std::string>{"s1"}));
  EXPECT_EQ(t.binaries[0].imports, (std::vector<std::string>{"puts"}));
  EXPECT_EQ(t.binaries[0].not_imports, (std::vector<std::string>{"printf"}));
  // pie is optional, and an empty optional does not equal false, so this also proves that the key
  // was read. The second rule leaves it out and must stay empty.
  EXPECT_EQ(t.binaries[0].pie, false);
  EXPECT_TRUE(t.binaries[1].deliverables.empty());
  EXPECT_FALSE(t.binaries[1].pie.has_value());
  EXPECT_EQ(t.binaries[1].distinct_addresses, (std::vector<std::string>{"f1", "f2"}));
  // ppc has an entry of its own in target_sections; mips has none and falls back to the symbol's
  // general section.
  EXPECT_EQ(t.symbols[0].section_on("ppc"), ".sdata");
  EXPECT_EQ(t.symbols[0].section_on("mips"), ".data");
  EXPECT_EQ(t.calls.at("c2"), (std::vector<std::string>{"c1"}));
}

// Each row is a table whose mistake could otherwise go unnoticed: a misspelt key, a missing or
// doubled expectation, a rule that checks nothing, an exception without its reason. Keep a new row
// valid apart from the one fault it is about, or another check may refuse it first.
TEST(CaseTable, RejectsTablesThatWouldPassQuietly) {
  struct Row {
    const char* text;
    // A fragment that the error must contain. It names the culprit where it can, such as "binaries
    // rule 1", where rules count from 1.
    const char* message_has;
  } rows[] = {
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "status": 0}]})", "case n"},  // no stdout
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": ""}]})", "case n"},  // no status
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "stdot": ""}]})",
       "unknown key 'stdot'"},
      {R"({"source": "s.c", "cases": [{"name": "n", "args": [], "argc": 1, "stdout": "", "status": 0}]})",
       "either args or argc"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "not_on": {"sparc": ""}}]})",
       "case n: a reason must say why"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "targets": ["x86_64"],
          "targets_reason": "an allow-list misses every new target"}]})", "unknown key 'targets' in a case"},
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
          {"name": "n", "stdout_template": "t", "stdout": "", "status": 0}]})", "not two"},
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
    // Only std::runtime_error is caught. The JSON library's exceptions do not derive from it, so
    // the truncated last row also proves that the loader turns a parse error into its own kind.
    // Another exception type would leave the loop and fail the test without trying the remaining
    // rows.
    try {
      load_case_table(path, kTargets);
      ADD_FAILURE() << "accepted: " << row.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.message_has), std::string::npos) << e.what();
    }
  }
}

// Covers the short forms and where each is resolved: repeated texts, defaults a case may override,
// expected output kept in a file, and reasons given by name.
TEST(CaseTable, ExpandsRepeatsDefaultsOutputFilesAndNamedReasons) {
  // Supplies "no argv", which the table below uses without defining it; "slow" comes from the
  // table's own reasons. Both sources must work in the same table.
  write_file("reasons.json", R"({"note": "shared", "reasons": {"no argv": "exec cannot make it"}})");
  // The length is passed because the text holds a null byte: without it the string would end
  // there, 12 bytes in. The comparison below builds its string the same way, so a loader that
  // stops at a null byte fails.
  write_file("s/trace.stdout", std::string("line 1\nline \0 2\n", 15));
  auto path = write_table("shorthand.json", R"({
    "generated_by": "tools/some_tool.py",
    "source": "s.c",
    "defaults": {"status": 0, "env": {"MODE": "trace"}, "note": "every case exits with 0"},
    "reasons": {"slow": "minutes under an emulator"},
    "cases": [
      {"name": "repeats", "args": [{"repeat": "x", "count": 10000}, "", {"repeat": "ab", "count": 3}],
       "stdin": {"repeat": "7\n", "count": 2}, "stdout": "x"},
      {"name": "from a file", "argc": 1, "stdout_file": "s/trace.stdout", "status": null, "env": {}},
      {"name": "count 0", "argc": 0, "skip": {"reason": "no argv"}},
      {"name": "not everywhere", "argc": 1, "stdout": "", "status": 3,
       "not_on": {"sparc": {"reason": "slow"}, "i686  mips": "32-bit only"}}
    ]})");
  CaseTable t = load_case_table(path, kTargets);
  ASSERT_EQ(t.cases.size(), 4u);
  const Case& repeats = t.cases[0];
  // Each repeat becomes one argument: "ab" three times is "ababab", not three arguments. The plain
  // empty string between them must survive as an argument too.
  EXPECT_EQ(repeats.args, (std::vector<std::string>{std::string(10000, 'x'), "", "ababab"}));
  EXPECT_EQ(repeats.stdin_bytes, "7\n7\n");
  EXPECT_EQ(repeats.expected_status, 0);
  EXPECT_EQ(repeats.env, (std::map<std::string, std::string>{{"MODE", "trace"}}));
  const Case& from_file = t.cases[1];
  EXPECT_EQ(from_file.expected_stdout, std::string("line 1\nline \0 2\n", 15));
  EXPECT_FALSE(from_file.expected_status.has_value()) << "a case's own status replaces the default";
  EXPECT_TRUE(from_file.env.empty()) << "a case's own env replaces the default whole";
  EXPECT_EQ(t.cases[2].skip_reason("x86_64"), "exec cannot make it");
  const Case& limited = t.cases[3];
  EXPECT_EQ(limited.expected_status, 3);
  // An object such as {"reason": "slow"} is looked up by name, while a plain string, as for i686
  // and mips, is the reason itself.
  EXPECT_EQ(limited.skip_reason("sparc"), "minutes under an emulator");
  // The key "i686  mips" names two targets, and the two spaces between them must not produce an
  // empty name.
  EXPECT_EQ(limited.skip_reason("i686"), "32-bit only");
  EXPECT_EQ(limited.skip_reason("mips"), "32-bit only");
  EXPECT_EQ(limited.skip_reason("x86_64"), "");
  EXPECT_EQ(limited.skip_reason("a target added later"), "") << "a new target runs the case";
  // The directory outlives this test, so the shared reasons would otherwise apply to tables that
  // later tests load.
  std::filesystem::remove(table_dir() / "reasons.json");
}

// Faults in the short forms. The size row asks for 100,000,000 copies of one byte, above the bound
// of 64 MiB, which is 67,108,864 bytes. The sparc row shows that a target may appear only once
// across the keys of not_on, even when one key names several targets.
TEST(CaseTable, RejectsShorthandThatIsWrong) {
  struct Row {
    const char* text;
    const char* message_has;
  } rows[] = {
      {R"({"source": "s.c", "cases": [{"name": "n", "args": [{"repeat": "x", "cuont": 3}], "stdout": "", "status": 0}]})",
       "case n: unknown key 'cuont' in a repeated text (known: repeat, count)"},
      {R"({"source": "s.c", "cases": [{"name": "n", "args": [{"repeat": "x", "count": -1}], "stdout": "", "status": 0}]})",
       "a whole number, 0 or more"},
      {R"({"source": "s.c", "cases": [{"name": "n", "args": [{"repeat": "", "count": 2}], "stdout": "", "status": 0}]})",
       "must repeat something"},
      {R"({"source": "s.c", "cases": [{"name": "n", "stdin": {"repeat": "x", "count": 100000000}, "stdout": "", "status": 0}]})",
       "more than 64 MiB"},
      {R"({"source": "s.c", "cases": [{"name": "n", "stdin": 7, "stdout": "", "status": 0}]})",
       "stdin must be a string or"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout_file": "gone", "stdout": "", "status": 0}]})",
       "not two"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "not_on": {"sprac": "slow"}}]})",
       "not_on names 'sprac', which is not a target (sparc, i686, x86_64, mips)"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0,
          "not_on": {"sparc": "slow", "mips sparc": "slow"}}]})", "not_on names sparc twice"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "not_on": {" ": "why"}}]})",
       "names no target"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0, "not_on": ["sparc"]}]})",
       "not_on must map targets"},
      {R"({"source": "s.c", "cases": [{"name": "n", "argc": 0, "skip": {"reason": "no such"}}]})",
       "no reason named 'no such'"},
      {R"({"source": "s.c", "defaults": {"status": 0, "argc": 1}, "cases": [{"name": "n", "stdout": ""}]})",
       "defaults: unknown key 'argc' in the defaults"},
      {R"({"source": "s.c", "cases": ["n"]})", "a case must be a JSON object, not string"},
      {R"({"source": "s.c", "generated_by": true, "cases": [{"name": "n", "argc": 1, "stdout": "", "status": 0}]})",
       "generated_by must name the tool"},
  };
  for (const auto& row : rows) {
    auto path = write_table("bad.json", row.text);
    try {
      load_case_table(path, kTargets);
      ADD_FAILURE() << "accepted: " << row.text;
    } catch (const std::runtime_error& e) {
      // The message is searched for the fragment rather than compared whole, so the loader may add
      // context around it; on a mismatch the full message is printed.
      EXPECT_NE(std::string(e.what()).find(row.message_has), std::string::npos) << e.what();
    }
  }
  // A missing expected output is named by its path, beside the table.
  auto path = write_table("missing.json", R"({"source": "s.c", "cases": [
      {"name": "n", "argc": 1, "stdout_file": "gone/n.stdout", "status": 0}]})");
  try {
    load_case_table(path, kTargets);
    ADD_FAILURE() << "accepted a missing stdout_file";
  } catch (const std::runtime_error& e) {
    // The path is built from the table's directory, which proves that stdout_file is resolved
    // there and not against the working directory.
    const std::string want = "case n: cannot read the expected output " + (table_dir() / "gone/n.stdout").string();
    EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace suite
