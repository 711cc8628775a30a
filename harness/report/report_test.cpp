/*
 * Builds small result directories on disk, reads them back as runs and checks the counts, tables,
 * times and pages made from them. The usual path is a config, a directory from fresh_dir,
 * begin_run for the run's id, result files carrying that id, a JUnit file, then load_run or
 * merge_runs and report_text. The id has to come first, since it decides whether a result joins
 * the run's table or is kept apart. Table cells come from the result files and the closing totals
 * from the JUnit file, so a test that checks both writes both.
 */
#include "report.h"
#include "level_shapes.h"
#include "report_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace suite {
namespace {

TEST(Report, CountsCtestJunitOutcomes) {
  auto path = std::filesystem::path(::testing::TempDir()) / "junit.xml";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before count_junit opens the file.
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="x" tests="4">
  <testcase name="sparc/argcase1" status="run"><system-out>ok</system-out></testcase>
  <testcase name="sparc/argcase2" status="fail"><failure message="Failed"/></testcase>
  <testcase name="win/argcase1" status="notrun"><skipped message="Skipped"/></testcase>
  <testcase name="harness/x" status="run"/>
</testsuite>)";
  TestCounts c = count_junit(path);
  // The two cases with status "run" are sparc/argcase1, which has a child element, and harness/x,
  // which has none; both count as passed.
  EXPECT_EQ(c.passed, 2);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.skipped, 1);
}

}  // namespace
}  // namespace suite

namespace suite {
namespace {

// A result names its runner; one that does not is refused, naming the file.
TEST(TestResults, ReadTheRunnerOrRefuseAResultWithoutOne) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "results-runner";
  // The temp directory can outlive a test run. An argcase2.json left from an earlier one would
  // make the first load_results below throw.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "armhf");
  std::ofstream(dir / "armhf" / "argcase1.json")
      << R"({"target": "armhf", "deliverable": "argcase1", "status": "pass", "summary": "s",
            "runner": {"words": ["qemu-arm", "-cpu", "arm1136"], "version": "qemu-arm version 7.2"}})";
  auto results = load_results(dir);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].runner.words, (std::vector<std::string>{"qemu-arm", "-cpu", "arm1136"}));
  EXPECT_EQ(runners_by_target(results).at("armhf").size(), 1u);
  // Written after the first load succeeded, so the refusal can come from this file alone.
  std::ofstream(dir / "armhf" / "argcase2.json")
      << R"({"target": "armhf", "deliverable": "argcase2", "status": "pass", "summary": "s"})";
  try {
    load_results(dir);
    // FAIL records the failure and returns from the test, so the handler below sees just what
    // load_results threw.
    FAIL() << "a result without a runner was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("argcase2.json: the result names no runner"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace suite

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two targets, two deliverables, one build variant.
SuiteConfig small_config() {
  // The order of the targets matters to the tests: x86_64 is the first column and sparc the second
  // in the row patterns they match.
  SuiteConfig config;
  for (const char* t : {"x86_64", "sparc"}) {
    TargetInfo info;
    info.target = t;
    config.targets.push_back(info);
  }
  // Indexing creates the entry under its key with default contents, so the name has to be set as
  // well.
  for (const char* d : {"argcase1", "pingpong"}) config.deliverables[d].name = d;
  config.variants["clang"].name = "clang";
  return config;
}

// Wipes whatever stood under the name, so two directories needed at the same time must have
// different names; a loop may reuse one name to start each pass empty.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Creates the missing parent directories first, because opening an output stream does not. An
// existing file is replaced.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A result file as a check writes it; `run` "" for one outside any run.
void write_result_file(const fs::path& results, const std::string& target, const std::string& variant,
                       const std::string& deliverable, const std::string& status, const std::string& run,
                       double shape_seconds = 0, const std::string& checked = "2026-05-01T12:30:00Z") {
  json j = {{"target", target},  {"deliverable", deliverable}, {"status", status},
            {"summary", status + " summary"}, {"checked", checked}, {"shape_seconds", shape_seconds},
            {"runner", {{"words", json::array()}, {"version", "native"}}}};
  // An empty variant or run leaves its key out of the file instead of storing an empty string.
  if (!variant.empty()) j["variant"] = variant;
  if (!run.empty()) j["run"] = run;
  // A result without a run goes under "later", so it does not overwrite the run's own file for the
  // same target and deliverable. One with another run's id stays in the main tree, where just its
  // "run" field tells it apart. An empty variant adds no directory level: the file is then
  // results/target/deliverable.json.
  const fs::path dir = (run.empty() ? results / "later" : results) / target / variant;
  write(dir / (deliverable + ".json"), j.dump());
}

// A JUnit file as ctest writes it: each test's name, seconds and outcome.
void write_junit(const fs::path& file, const std::vector<std::tuple<std::string, double, std::string>>& tests) {
  // Names go into the XML unescaped, so they must not hold quotes, ampersands or angle brackets.
  // Only "fail" adds a failure element; other outcomes are told by the status attribute.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"x\">\n";
  for (const auto& [name, seconds, status] : tests)
    xml += "<testcase name=\"" + name + "\" time=\"" + std::to_string(seconds) + "\" status=\"" + status + "\">" +
           (status == "fail" ? "<failure message=\"Failed\"/>" : "") + "</testcase>\n";
  write(file, xml + "</testsuite>\n");
}

// Derives the times and the test counts from the same run that fills the table, so the text
// checked is of one run or one merge throughout.
std::string report_text(const SuiteConfig& config, const RunResults& run) {
  std::ostringstream out;
  print_report(out, config, run, run_time(run, SuiteNames::of(config)), count_tests(run.junit_files));
  return out.str();
}

// The pattern is a regular expression that must start at the beginning of a line and reach its
// end, give or take trailing blanks. Literal parentheses in it need escaping.
bool has_line(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex("(^|\\n)" + pattern + "\\s*\\n"));
}

// The run's totals say its test failed; a check by hand afterwards passed.
// The table shows the run's failure, beside its totals, and lists the later
// pass apart; a result of another run is in neither the table nor the totals.
TEST(RunResults, TheTableAndTotalsComeFromOneRun) {
  const SuiteConfig config = small_config();
  const fs::path dir = fresh_dir("one-run");
  const std::string id = begin_run(dir, 60, "").id;
  write_result_file(dir, "x86_64", "", "argcase1", "fail", id);
  write_result_file(dir, "sparc", "clang", "argcase1", "pass", id);
  // Same target and deliverable as the failure above, with no run and a time half an hour after
  // the default one. If it replaced the run's result, the table would show a pass beside totals
  // that count a failure.
  write_result_file(dir, "x86_64", "", "argcase1", "pass", "", 0, "2026-05-01T13:00:00Z");
  write_result_file(dir, "x86_64", "", "pingpong", "pass", "20250101T000000Z-000000");
  // Holds the run's own two tests, one failed and one passed, which gives the closing "1 passed, 1
  // failed, 0 skipped"; the two results kept apart add nothing.
  write_junit(junit_file(dir), {{"x86_64/argcase1", 3, "fail"}, {"sparc/clang/argcase1", 2, "run"}});

  const RunResults run = load_run(dir);
  ASSERT_EQ(run.results.size(), 2u);
  ASSERT_EQ(run.apart.size(), 2u);
  const std::string text = report_text(config, run);
  // The sparc cell is a dash because sparc's pass belongs to the clang variant, whose block has
  // the mirrored row: a dash for x86_64 and a pass for sparc.
  EXPECT_TRUE(has_line(text, "argcase1\\s+FAIL\\s+-")) << text;
  // The row is there although the run has no pingpong result: the other run's pass must not fill
  // the x86_64 cell.
  EXPECT_TRUE(has_line(text, "pingpong\\s+-\\s+-")) << text;
  EXPECT_TRUE(has_line(text, "argcase1\\s+-\\s+pass")) << "the clang block\n" << text;
  EXPECT_TRUE(has_line(text, "  x86_64/argcase1\\s+pass\\s+checked after the run, 2026-05-01T13:00:00Z: pass summary"))
      << text;
  EXPECT_TRUE(has_line(text, "  x86_64/pingpong\\s+pass\\s+checked in another run \\(20250101T000000Z-000000\\).*"))
      << text;
  EXPECT_TRUE(text.ends_with("\n1 passed, 1 failed, 0 skipped\n")) << text;
  EXPECT_NE(text.find("Results of run " + id + ", started "), std::string::npos) << text;

  // A directory that no run began is not reported as one.
  const fs::path loose = fresh_dir("not-a-run");
  // The result carries a real run's id, which shows that an id inside a result is not enough:
  // begin_run must have been called on the directory itself.
  write_result_file(loose, "x86_64", "", "argcase1", "pass", id);
  try {
    load_run(loose);
    FAIL() << "a directory without a run was read as one";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is not a test run's results"), std::string::npos) << e.what();
  }
}

// Many targets: each block comes in parts of at most eleven columns, as
// even as can be, every target in one part, in the targets' order.
TEST(RunResults, ManyTargetsMakeBlocksOfAtMostElevenColumns) {
  struct Row {
    int targets;
    std::vector<int> parts;
  };
  // Twelve targets do not fit in eleven columns and split 6 and 6, not 11 and 1; 23 need three
  // parts, 8, 8 and 7, with the larger parts first.
  for (const Row& row : {Row{2, {2}}, Row{11, {11}}, Row{12, {6, 6}}, Row{21, {11, 10}}, Row{23, {8, 8, 7}}}) {
    SuiteConfig config;
    for (int i = 0; i < row.targets; ++i) {
      TargetInfo info;
      info.target = "t" + std::to_string(i);
      config.targets.push_back(info);
    }
    config.deliverables["argcase1"].name = "argcase1";
    const fs::path dir = fresh_dir("many-targets");
    const std::string id = begin_run(dir, 1, "").id;
    // The one result belongs to the last target, so its pass must end the row of the last part,
    // after nothing but dashes.
    write_result_file(dir, "t" + std::to_string(row.targets - 1), "", "argcase1", "pass", id);
    write_junit(junit_file(dir), {{"t0/argcase1", 1, "run"}});
    const std::string text = report_text(config, load_run(dir));
    std::vector<int> parts;
    // Runs on across the parts, unlike n, which restarts at each header line. A target repeated,
    // dropped or moved between parts therefore breaks the name comparison.
    int next = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("deliverable")) continue;
      std::istringstream words(line.substr(std::string("deliverable").size()));
      int n = 0;
      for (std::string word; words >> word; ++n, ++next) EXPECT_EQ(word, "t" + std::to_string(next)) << text;
      parts.push_back(n);
    }
    EXPECT_EQ(parts, row.parts) << text;
    EXPECT_TRUE(has_line(text, "argcase1(\\s+-)*\\s+pass")) << "the last part holds the last target\n" << text;
  }
}

// The optimisation levels' builds make one block, counting the levels that
// passed per cell, and their reported shapes are counted per level and
// target; their results are no block of their own, nor a narrowing.
TEST(RunResults, TheLevelsMakeOneBlockAndTheirShapesAreCountedPerLevel) {
  SuiteConfig config = small_config();
  for (const char* v : {"gcc_o0", "gcc_o2"}) {
    // Builds the level from the name's last two characters: "gcc_o2" gives "-O2". The level and
    // the "reported" shapes are what set these variants apart from the plain clang one.
    config.variants[v] = parse_variant(json{{"name", v}, {"declaration", {{"level", std::string("-") + char(std::toupper(v[4])) + v[5]}, {"shapes", "reported"}}}});
    for (auto& t : config.targets) t.variants.push_back(v);
  }
  const fs::path dir = fresh_dir("levels-run");
  const std::string id = begin_run(dir, 1, "").id;
  // Writes its own JSON because write_result_file has no shapes. Shapes are named by index, so
  // {true, false} makes "shape 0" made and "shape 1" not made.
  auto level_result = [&](const std::string& target, const std::string& v, const std::string& status,
                          std::vector<bool> made) {
    json j = {{"target", target}, {"variant", v}, {"deliverable", "argcase1"}, {"status", status},
              {"summary", "s"}, {"run", id}, {"runner", {{"words", json::array()}, {"version", "native"}}}};
    for (size_t i = 0; i < made.size(); ++i)
      j["shapes"].push_back({{"shape", "shape " + std::to_string(i)}, {"made", made[i]}, {"detail", ""}});
    write(dir / target / v / "argcase1.json", j.dump());
  };
  level_result("x86_64", "gcc_o0", "pass", {true, true});
  level_result("x86_64", "gcc_o2", "pass", {true, false});
  level_result("sparc", "gcc_o0", "pass", {true, true});
  level_result("sparc", "gcc_o2", "fail", {false, false});
  write_junit(junit_file(dir), {});
  const RunResults run = load_run(dir);
  const auto counts = level_shapes(config, run.results);
  // The counts are keyed by variant, then target. For gcc_o2 on x86_64 one of two declared shapes
  // was made; on sparc none was.
  EXPECT_EQ(counts.at({"gcc_o2", "x86_64"}).made, 1);
  EXPECT_EQ(counts.at({"gcc_o2", "x86_64"}).declared, 2);
  EXPECT_EQ(counts.at({"gcc_o2", "sparc"}).made, 0);
  const std::string text = report_text(config, run);
  // Both levels passed on x86_64, hence 2/2. On sparc gcc_o0 passed and gcc_o2 failed, and the
  // cell shows FAIL instead of 1/2.
  EXPECT_TRUE(has_line(text, "argcase1\\s+2/2\\s+FAIL")) << text;
  EXPECT_TRUE(has_line(text, "gcc_o2\\s+1/2\\s+0/2")) << text;
  EXPECT_FALSE(has_line(text, "gcc_o0\\s+x86_64\\s+sparc")) << "no block of its own\n" << text;
  EXPECT_NE(text.find("2 variants, gcc_o0 ... gcc_o2"), std::string::npos) << text;
  // The page: the levels on a line of their compiler's in each cell, each
  // marked by its level, and the table of their shapes.
  const RunTime time = run_time(run, SuiteNames::of(config));
  // Nothing creates the last path, so the page has to come out without that directory.
  const std::string page = report_page_html({config, run, count_tests(run.junit_files), time, dir / "no-artifacts"});
  EXPECT_NE(page.find(R"(<div class="levels"><span class="compiler">g</span><span class="mark pass" title="gcc_o0: pass: s">0</span><span class="mark pass" title="gcc_o2: pass: s">2</span></div>)"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>gcc_o2</td><td>1/2</td><td>0/2</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("shape 1: not made"), std::string::npos);
}

// A shard's directory: its run, results, JUnit file and list of tests.
struct Shard {
  fs::path dir;
  std::string id;
};

Shard make_shard(const std::string& name, double build_seconds, const std::string& shard) {
  Shard s{fresh_dir(name), ""};
  s.id = begin_run(s.dir, build_seconds, shard).id;
  // Lists two tests with their labels. The merge test expects the times of both, 1 and 0.25
  // seconds, under the unit kind, though the second is labelled "platform".
  write(test_list_file(s.dir), R"({"kind": "ctestInfo", "version": {"major": 1, "minor": 0}, "tests": [
    {"name": "harness/Report.Counts", "properties": [{"name": "LABELS", "value": ["harness", "unit"]}]},
    {"name": "ResFormat.ReadsADialog", "properties": [{"name": "LABELS", "value": ["platform"]}]}]})");
  return s;
}

// Two shards' directories make one table, one count and one time by kind;
// a directory that is no run's, or two that overlap, are refused.
TEST(RunResults, MergesShardsAndRefusesWhatIsNotOnePartition) {
  const SuiteConfig config = small_config();
  const Shard a = make_shard("shard-a", 300, "1/2");
  write_result_file(a.dir, "x86_64", "", "argcase1", "pass", a.id, 2.5);
  write_result_file(a.dir, "sparc", "", "pingpong", "fail", "");  // by hand, after
  write_junit(junit_file(a.dir), {{"x86_64/argcase1", 10, "run"}, {"harness/Report.Counts", 1, "run"}});
  // Ends the first shard's run and leaves the second's open, so that the wall times checked below
  // cover both cases.
  end_run(a.dir);
  const Shard b = make_shard("shard-b", 200, "2/2");
  write_result_file(b.dir, "sparc", "", "argcase1", "fail", b.id, 1);
  write_result_file(b.dir, "x86_64", "clang", "argcase1", "pass", b.id, 0.5);
  write_junit(junit_file(b.dir), {{"sparc/argcase1", 20, "fail"},
                                  {"x86_64/clang/argcase1", 5, "run"},
                                  {"sparc/truth", 40, "run"},
                                  {"reproducible/sparc", 30, "run"},
                                  {"ResFormat.ReadsADialog", 0.25, "run"},
                                  {"verify/another-build-passes", 3, "run"},
                                  {"sparc/pingpong", 0.75, "notrun"}});

  // One result from the first shard and two from the second make three; the pingpong result
  // without a run stays apart after merging too.
  const RunResults merged = merge_runs({a.dir, b.dir});
  EXPECT_EQ(merged.runs.size(), 2u);
  EXPECT_EQ(merged.results.size(), 3u);
  ASSERT_EQ(merged.apart.size(), 1u);
  EXPECT_EQ(merged.apart[0].deliverable, "pingpong");

  const RunTime time = run_time(merged, SuiteNames::of(config));
  // Seconds spent on shapes are taken out of the case that reported them and booked under shapes:
  // 2.5 + 1 + 0.5 = 4. The clang case keeps 5 - 0.5 = 4.5. The skipped sparc/pingpong still adds
  // its 0.75 to the primary cases, and the builds add up to 300 + 200.
  const std::map<TestKind, double> expected = {
      {TestKind::build, 500},         {TestKind::primary_cases, 10 - 2.5 + 20 - 1 + 0.75},
      {TestKind::variant_cases, 4.5}, {TestKind::shapes, 4},
      {TestKind::truth, 40},          {TestKind::reproducibility, 30},
      {TestKind::unit, 1.25},         {TestKind::other, 3},
  };
  for (const auto& [kind, seconds] : expected) EXPECT_DOUBLE_EQ(time.seconds.at(kind), seconds) << kind_name(kind);
  // The sum of the JUnit times of both shards. The kinds above, without build, add up to the same
  // 110, so moving shape time neither loses nor doubles any.
  EXPECT_DOUBLE_EQ(time.test_seconds, 110);
  ASSERT_EQ(time.walls.size(), 2u);
  EXPECT_TRUE(time.walls[0].tests) << "the first shard ended";
  EXPECT_FALSE(time.walls[1].tests) << "the second did not";

  const std::string text = report_text(config, merged);
  EXPECT_TRUE(has_line(text, "argcase1\\s+pass\\s+FAIL")) << text;
  EXPECT_TRUE(has_line(text, "argcase1\\s+pass\\s+-")) << "the clang block\n" << text;
  EXPECT_TRUE(has_line(text, "  sparc/pingpong\\s+FAIL\\s+checked after the run.*")) << text;
  EXPECT_TRUE(has_line(text, "  truth\\s+40.0 s")) << text;
  EXPECT_TRUE(has_line(text, "  build\\s+8 min 20 s\\s+\\(the build step's wall time\\)")) << text;
  EXPECT_NE(text.find("2 runs merged: " + a.id + " (shard 1/2)"), std::string::npos) << text;
  // Two passes from the first shard and five from the second; sparc/argcase1 failed and
  // sparc/pingpong did not run.
  EXPECT_TRUE(text.ends_with("\n7 passed, 1 failed, 1 skipped\n")) << text;

  // Looks for the reason as plain text, not as a pattern, since it can hold directory paths. A
  // merge that goes through is recorded without ending the test, so the later cases still run.
  auto refused = [](const std::vector<fs::path>& dirs, const std::string& why) {
    try {
      merge_runs(dirs);
      ADD_FAILURE() << "merged, though " << why;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  };
  refused({a.dir, a.dir}, "are the same run");
  // Its shard label fits beside "1/2", and it has a JUnit file, so what is left to refuse is the
  // x86_64/argcase1 result that both directories hold.
  const Shard overlapping = make_shard("shard-overlapping", 100, "2/2");
  write_result_file(overlapping.dir, "x86_64", "", "argcase1", "fail", overlapping.id);
  write_junit(junit_file(overlapping.dir), {{"x86_64/argcase1", 10, "fail"}});
  refused({a.dir, overlapping.dir}, "both " + a.dir.string() + " and " + overlapping.dir.string() +
                                        " hold a result for x86_64/argcase1");
  refused({a.dir, fresh_dir("no-run")}, "is not a test run's results");
  // make_shard begins the run and lists its tests but writes no JUnit file, which is the state
  // this case needs.
  const Shard unfinished = make_shard("shard-unfinished", 100, "2/2");
  refused({a.dir, unfinished.dir}, "has no junit.xml");
}

}  // namespace
}  // namespace suite
