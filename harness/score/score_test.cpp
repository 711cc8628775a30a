/*
 * Tests scoring from the bare counts up to the printed report. The first test feeds hand-built
 * answers to score_binary against one small truth file; the second gives read_answer malformed
 * text. The last two run score_answers on a FakeSuite, a temporary tree with staged binaries,
 * truth files and answers, and check the sums, the lists of what was not scored, and the errors.
 * The expected numbers all derive from the addresses in truth_text, so a change there means
 * working them out again.
 */
#include "score.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "score_report.h"
#include "score_run.h"
#include "temp_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using Jumps = std::map<std::uint64_t, std::set<std::uint64_t>>;

// main and helper from the source, printf from the C library (with an
// alias at its start), _start from the start files; a jump table in main
// (four entries, three distinct targets) and one in printf.
std::string truth_text(const std::string& binary = "argcase2") {
  // The name is a parameter because score_one compares it with the staged file's name; the facts
  // stay the same for all binaries. Unfiltered, they give four distinct starts (4096, 4160, 8192,
  // 9000), two jumps and five distinct targets.
  return R"({"format": 1, "binary": ")" + binary + R"(",
  "addresses": {"convention": "link-time virtual addresses", "image_base": 0, "pie": true},
  "functions": [
    {"name": "main", "start": 4096, "size": 64, "section": ".text", "origin": "source"},
    {"name": "helper", "start": 4160, "size": 16, "section": ".text", "origin": "source"},
    {"name": "printf", "start": 8192, "size": 64, "section": ".text", "origin": "libc"},
    {"name": "_IO_printf", "start": 8192, "size": 64, "section": ".text", "origin": "libc"},
    {"name": "_start", "start": 9000, "size": 8, "section": ".text", "origin": "startfiles"}],
  "jump_tables": [
    {"function": "main", "jump": 4120, "table": 12288, "entry_size": 4, "form": "absolute",
     "count": 4, "targets": [4124, 4132, 4140, 4132]},
    {"function": "printf", "jump": 8200, "table": 12304, "entry_size": 4, "form": "relative to the table",
     "count": 2, "targets": [8210, 8220]}],
  "calls": [], "types": null, "lines": null})";
}

// The unnamed stream is destroyed at the end of its statement, which closes the file, so a reader
// called next sees the full text.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

Counts counts(std::uint64_t right, std::uint64_t wrong, std::uint64_t missed) { return Counts{right, wrong, missed}; }

// Puts counts in the form right/wrong/missed, so a failed comparison shows all three numbers at
// once; "none" keeps counts that are absent apart from "0/0/0".
std::string text(const std::optional<Counts>& c) {
  if (!c) return "none";
  return std::to_string(c->right) + "/" + std::to_string(c->wrong) + "/" + std::to_string(c->missed);
}

TEST(Score, CountsStartsTablesAndTargetsRightWrongAndMissed) {
  TempDir dir("score");
  write(dir.path() / "t.truth.json", truth_text());
  const Truth truth = read_truth(dir.path() / "t.truth.json");
  struct Row {
    const char* why;
    std::set<std::uint64_t> functions;
    std::optional<Jumps> jumps;
    std::set<std::string> origins;
    Counts functions_expected;
    std::optional<Counts> tables_expected, targets_expected;
  };
  // The fourth row, worked through with the origin "source": no start is given, so 4096 and 4160
  // are missed (0/0/2). Jump 4120 is right and 7000 wrong, while printf's 8200 is not counted as
  // missed (1/1/0). Of the targets, 4124 and 4132 are right, 9999 is wrong, 4140 is missed, and
  // target 1 of the unknown jump is wrong as well (2/2/1).
  const Row rows[] = {
      {"everything, an alias's start being one start", {4096, 4160, 8192, 9000},
       Jumps{{4120, {4124, 4132, 4140}}, {8200, {8210, 8220}}}, {}, counts(4, 0, 0), counts(2, 0, 0),
       counts(5, 0, 0)},
      {"a wrong start and three missed; no tables given, none scored", {4096, 5000}, std::nullopt, {},
       counts(1, 1, 3), std::nullopt, std::nullopt},
      {"only the source's functions: a C library start given is neither right nor wrong", {4096, 8192, 5000},
       std::nullopt, {"source"}, counts(1, 1, 1), std::nullopt, std::nullopt},
      {"a wrong table, and a wrong and a missed target of a right one", {},
       Jumps{{4120, {4124, 4132, 9999}}, {7000, {1}}}, {"source"}, counts(0, 0, 2), counts(1, 1, 0),
       counts(2, 2, 1)},
      {"no table found: every target missed", {}, Jumps{}, {}, counts(0, 0, 4), counts(0, 0, 2), counts(0, 0, 5)},
      {"a C library table is not scored with the source's functions", {4096, 4160},
       Jumps{{4120, {4124, 4132, 4140}}, {8200, {8210}}}, {"source"}, counts(2, 0, 0), counts(1, 0, 0),
       counts(3, 0, 0)},
      {"the C library's and start files' together", {8192, 9000, 4096}, std::nullopt, {"libc", "startfiles"},
       counts(2, 0, 0), std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    // Built in place, without a file, so this test depends on the scoring alone and not on
    // read_answer.
    Answer answer{"a.json", "argcase2", row.functions, row.jumps};
    BinaryScore s = score_binary(truth, answer, OriginFilter{row.origins});
    EXPECT_EQ(text(s.functions), text(row.functions_expected)) << row.why;
    EXPECT_EQ(text(s.jump_tables), text(row.tables_expected)) << row.why;
    EXPECT_EQ(text(s.jump_targets), text(row.targets_expected)) << row.why;
  }
  // With nothing given and nothing true both denominators are zero, and the result must be empty
  // instead of a division by zero.
  EXPECT_FALSE(Counts{}.precision());
  EXPECT_FALSE(Counts{}.recall());
  // From 3 right, 1 wrong and 2 missed: precision is 3 / (3 + 1) and recall 3 / (3 + 2).
  EXPECT_DOUBLE_EQ(*counts(3, 1, 2).precision(), 0.75);
  EXPECT_DOUBLE_EQ(*counts(3, 1, 2).recall(), 0.6);
}

TEST(Score, RefusesAMalformedAnswerSayingWhatIsWrong) {
  struct Row {
    const char* why;
    const char* text;
    const char* says;
  };
  // Each row breaks one rule of the format and holds a fragment of the message expected for it,
  // including the key or index at fault.
  const Row rows[] = {
      {"not JSON", "{\"binary\": ", "parse error"},
      {"a mistyped key", R"({"binary": "argcase2", "functions": [], "jumptables": []})", "unknown key 'jumptables'"},
      {"no binary", R"({"functions": [4096]})", "\"binary\" must name the binary"},
      {"no functions", R"({"binary": "argcase2"})", "has no \"functions\""},
      {"an address as text", R"({"binary": "argcase2", "functions": ["0x1000"]})", "functions[0] is \"0x1000\""},
      {"a negative address", R"({"binary": "argcase2", "functions": [-1]})", "functions[0] is -1"},
      {"a fraction", R"({"binary": "argcase2", "functions": [4096.5]})", "functions[0] is 4096.5"},
      {"a jump given twice",
       R"({"binary": "argcase2", "functions": [], "jump_tables": [{"jump": 1, "targets": []}, {"jump": 1, "targets": [2]}]})",
       "gives the jump at 1 a second time"},
      {"a table without targets", R"({"binary": "argcase2", "functions": [], "jump_tables": [{"jump": 1}]})",
       "jump_tables[0] has no \"targets\""},
  };
  TempDir dir("score");
  for (const Row& row : rows) {
    // Every row overwrites the same file, so the file name checked in the message below is the
    // same for all.
    write(dir.path() / "answer.json", row.text);
    try {
      read_answer(dir.path() / "answer.json");
      ADD_FAILURE() << row.why << ": read without an error";
    } catch (const std::runtime_error& e) {
      // Looks for a fragment, so the wording around it may change without breaking the test.
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << row.why << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("answer.json is malformed"), std::string::npos) << row.why;
    }
  }
}

// A suite of two targets with argcase1 and argcase2 staged (truth files
// beside them) on both, and argcase3 known but staged on neither.
struct FakeSuite {
  TempDir dir{"score-suite"};
  SuiteConfig config;
  FakeSuite() {
    // The order matters: the tests below take targets[0] to be x86_64 and targets[1] to be win64.
    for (const char* name : {"x86_64", "win64"}) {
      TargetInfo t;
      t.target = name;
      t.stage_dir = dir.path() / "test" / name;
      // One target with a suffix and one without, so both ways of naming a binary are exercised.
      t.exe_suffix = t.target == "win64" ? ".exe" : "";
      config.targets.push_back(t);
      for (const char* d : {"argcase1", "argcase2"}) {
        // The content is arbitrary, since scoring checks that the staged file exists and takes its
        // facts from the truth file.
        write(t.staged_binary(d), "a binary");
        // The truth must carry the staged file's name, "argcase1.exe" on win64, or score_one
        // refuses it.
        write(truth_path(t.stage_dir, d), truth_text(d + t.exe_suffix));
      }
    }
    for (const char* d : {"argcase1", "argcase2", "argcase3"}) config.deliverables[d] = Deliverable{d, "argcase", "argcase.c"};
  }
  fs::path answers() const { return dir.path() / "answers"; }
};

TEST(Score, ScoresADirectoryOfAnswersAndListsWhatItLeftOut) {
  FakeSuite suite;
  write(suite.answers() / "x86_64" / "a2.json", R"({"binary": "argcase2", "functions": [4096, 4160, 5000]})");
  write(suite.answers() / "x86_64" / "notes.txt", "not an answer");
  // Names the binary with its suffix, while the next answer leaves it off; both must lead to their
  // deliverable.
  write(suite.answers() / "win64" / "a1.json", R"({"binary": "argcase1.exe", "functions": [4096]})");
  write(suite.answers() / "win64" / "a2.json", R"({"binary": "argcase2", "functions": [4096, 4160, 8192, 9000]})");

  ScoreRun one = score_answers(suite.config, "x86_64", suite.answers() / "x86_64", "", OriginFilter{});
  ASSERT_EQ(one.targets.size(), 1u);
  const TargetScore& t = one.targets[0];
  ASSERT_EQ(t.binaries.size(), 1u);
  EXPECT_EQ(t.binaries[0].deliverable, "argcase2");
  EXPECT_EQ(t.binaries[0].score.wrong_starts, std::vector<std::uint64_t>{5000});
  // 8192 appears once although two functions start there, and the list follows address order.
  EXPECT_EQ(t.binaries[0].score.missed_starts, (std::vector<std::uint64_t>{8192, 9000}));
  // argcase1 has a truth file but no answer. argcase3 has no truth file on this target, so it is
  // not listed.
  EXPECT_EQ(t.not_answered, std::vector<std::string>{"argcase1"});
  EXPECT_EQ(t.ignored, std::vector<std::string>{"notes.txt: not a .json file"});

  // Each target's answers are found in the subdirectory bearing its name. With the origin
  // "source", 4096 and 4160 are the starts that count.
  ScoreRun all = score_answers(suite.config, "all", suite.answers(), "", OriginFilter{{"source"}});
  ASSERT_EQ(all.targets.size(), 2u);
  // argcase1 gives 1/0/1 and argcase2 gives 2/0/0, since its 8192 and 9000 belong to other
  // origins.
  EXPECT_EQ(text(all.targets[1].sums.functions.counts), "3/0/1");  // win64: argcase1 misses helper; libc and start files not counted
  // x86_64 adds 2/1/0: 4096 and 4160 are right, and 5000 starts no function of any origin, so the
  // filter does not excuse it.
  EXPECT_EQ(text(all.overall.functions.counts), "5/1/1");
  EXPECT_FALSE(all.overall.jump_tables.scored);

  std::ostringstream printed;
  print_score(printed, all);
  // Both ratios are 5/6, printed as 0.833. The spaces after "[all]" fill the name column to 14
  // characters, so this also pins the layout.
  EXPECT_NE(printed.str().find("[all]         P 0.833 R 0.833 (5/1/1)"), std::string::npos) << printed.str();
  nlohmann::json j = score_json(all);
  EXPECT_EQ(j["overall"]["functions"]["right"], 5);
  // No answer gave jump tables, so the whole entry is null and not an object of zeros.
  EXPECT_EQ(j["overall"]["jump_tables"], nullptr);
  EXPECT_EQ(j["targets"][0]["binaries"][0]["wrong_starts"], nlohmann::json::array({5000}));
  EXPECT_EQ(j["origins"], nlohmann::json::array({"source"}));
}

TEST(Score, RefusesAnswersItCannotScoreSayingWhy) {
  struct Row {
    const char* why;
    std::vector<std::pair<std::string, std::string>> files;  // answer file name, text
    const char* says;
  };
  const Row rows[] = {
      {"a binary the suite does not have", {{"a.json", R"({"binary": "nosuch", "functions": []})"}},
       "is for \"nosuch\", which is no binary of the suite"},
      {"a binary the target does not stage", {{"a.json", R"({"binary": "argcase3", "functions": []})"}},
       "is for argcase3, which x86_64 does not stage"},
      {"two answers for one binary",
       {{"a.json", R"({"binary": "argcase1", "functions": []})"}, {"b.json", R"({"binary": "argcase1", "functions": []})"}},
       "two answers are for argcase1"},
      {"a malformed answer", {{"a.json", R"({"binary": "argcase1", "functions": [true]})"}}, "functions[0] is true"},
  };
  for (const Row& row : rows) {
    // A new suite for each row, so that answer files of an earlier row cannot cause the error
    // expected from a later one.
    FakeSuite suite;
    for (const auto& [name, text] : row.files) write(suite.answers() / name, text);
    try {
      // The answers lie directly in the directory passed, because a single target is named; with
      // "all" they would have to be in subdirectories.
      score_answers(suite.config, "x86_64", suite.answers(), "", OriginFilter{});
      ADD_FAILURE() << row.why << ": scored without an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << row.why << ": " << e.what();
    }
  }
  // The truth file missing beside a staged binary, and one of another binary.
  FakeSuite suite;
  write(suite.answers() / "a.json", R"({"binary": "argcase1", "functions": []})");
  // The staged binary stays, so the check for it passes and the error has to come from the truth
  // file.
  fs::remove(truth_path(suite.config.targets[0].stage_dir, "argcase1"));
  EXPECT_THROW(
      {
        try {
          score_answers(suite.config, "x86_64", suite.answers() / "a.json", "", OriginFilter{});
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("argcase1.truth.json is missing"), std::string::npos) << e.what();
          // Thrown again so that EXPECT_THROW sees it; the inner catch is there to look at the
          // message.
          throw;
        }
      },
      std::runtime_error);
  // Puts a truth file back in the right place but for the wrong binary: it says argcase2 where the
  // staged file is argcase1.
  write(truth_path(suite.config.targets[0].stage_dir, "argcase1"), truth_text("argcase2"));
  EXPECT_THROW(score_answers(suite.config, "x86_64", suite.answers() / "a.json", "", OriginFilter{}),
               std::runtime_error);
  // "kernel" is not among the known origins, and score_answers checks those before it opens an
  // answer.
  EXPECT_THROW(score_answers(suite.config, "x86_64", suite.answers(), "", OriginFilter{{"kernel"}}),
               std::runtime_error);
}

}  // namespace
}  // namespace suite
