// `suite-harness verify TARGET DIR` end to end, on directories made at test
// time from the staged binaries: what each kind of directory must give, as
// exit status, JSON and JUnit. Needs the suite built (test/x86_64 staged).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "binary_format.h"
#include "subprocess.h"
#include "suite_config.h"
#include "verify_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const SuiteConfig& config() {
  static const SuiteConfig c = load_config(SUITE_CONFIG);
  return c;
}

// A staged target other than x86_64 whose binaries are of another format,
// or "" when none is staged.
std::string foreign_target() {
  const auto native = staged_format(config().target("x86_64"));
  for (const auto& t : config().targets)
    if (auto f = staged_format(t); f && native && !(*f == *native)) return t.target;
  return "";
}

struct Row {
  std::string name;
  // Makes the directory, starting from a copy of test/<target> (or from
  // nothing when `copy` is false); returns the words after "verify".
  std::string target = "x86_64";
  bool copy = true;
  std::function<std::vector<std::string>(const fs::path& dir)> words;
  int exit_status = 0;
  std::map<std::string, std::string> results;  // deliverable -> result, where not "pass"
  std::vector<std::string> missing;
  std::vector<std::string> ignored;
  std::map<std::string, std::string> errors;  // deliverable -> the error line, exactly
};

// Names the row in test names and messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

fs::path stage(const std::string& target) { return config().target(target).stage_dir; }

std::vector<std::string> dir_words(const fs::path& dir) { return {dir.string()}; }

std::vector<Row> rows() {
  return {
      {.name = "all_good", .words = dir_words, .ignored = {"manifest.json"}},
      {.name = "one_wrong_output",
       .words =
           [](const fs::path& dir) {
             fs::copy_file(stage("x86_64") / "maskcase1", dir / "argcase1", fs::copy_options::overwrite_existing);
             return dir_words(dir);
           },
       .exit_status = 1,
       .results = {{"argcase1", "fail"}},
       .ignored = {"manifest.json"}},
      {.name = "one_wrong_machine",
       .words =
           [](const fs::path& dir) {
             fs::copy_file(stage(foreign_target()) / "countten", dir / "countten",
                           fs::copy_options::overwrite_existing);
             return dir_words(dir);
           },
       .exit_status = 1,
       .results = {{"countten", "error"}},
       .ignored = {"manifest.json"},
       .errors = {{"countten", "{dir}/countten is {foreign}, not x86_64 ({native})"}}},
      {.name = "missing_deliverable",
       .words =
           [](const fs::path& dir) {
             fs::remove(dir / "fibloop");
             return dir_words(dir);
           },
       .exit_status = 1,
       .missing = {"fibloop"},
       .ignored = {"manifest.json"}},
      {.name = "stray_files",
       .words =
           [](const fs::path& dir) {
             fs::copy_file(stage("x86_64") / "countten", dir / "countten.old");
             fs::create_directory(dir / "older");
             return dir_words(dir);
           },
       .ignored = {"countten.old", "manifest.json", "older"}},
      // A deliverable that a target does not build is not missing from it.
      {.name = "another_target_without_its_unbuilt_deliverables",
       .target = "i686",
       .words = dir_words,
       .ignored = {"manifest.json"}},
      // A build variant's directory holds what its manifest lists: a program
      // of several files has no variants, so it is not missing there.
      {.name = "a_variants_directory",
       .copy = false,
       .words =
           [](const fs::path& dir) {
             fs::create_directories(dir);
             for (const auto& entry : fs::directory_iterator(stage("x86_64") / "static"))
               fs::copy_file(entry.path(), dir / entry.path().filename());
             return dir_words(dir);
           },
       .ignored = {"manifest.json"}},
      {.name = "one_binary",
       .words =
           [](const fs::path& dir) {
             return std::vector<std::string>{"argcase2", (dir / "argcase2").string()};
           }},
      {.name = "one_binary_of_another_program",
       .words =
           [](const fs::path& dir) {
             return std::vector<std::string>{"argcase1", (dir / "maskcase2").string()};
           },
       .exit_status = 1,
       .results = {{"argcase1", "fail"}}},
      {.name = "no_such_directory",
       .copy = false,
       .words = [](const fs::path& dir) { return dir_words(dir / "nowhere"); },
       .exit_status = 2},
  };
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
  return s;
}

class VerifyDirectory : public ::testing::TestWithParam<Row> {};

TEST_P(VerifyDirectory, GivesItsExitStatusAndVerdicts) {
  const Row& row = GetParam();
  for (const auto& t : {std::string("x86_64"), row.target})
    if (!fs::is_regular_file(stage(t) / "manifest.json"))
      GTEST_SKIP() << t << " is not staged (" << stage(t) << "): run ./suite build";
  if (row.name == "one_wrong_machine" && foreign_target().empty())
    GTEST_SKIP() << "no target with binaries of another format than x86_64 is staged: run ./suite build";

  const fs::path work = fs::path(VERIFY_WORK) / row.name;
  fs::remove_all(work);
  const fs::path dir = work / "binaries";
  fs::create_directories(work);
  // The primary build's files only: a build variant's directory beside them
  // is another build, not part of this one.
  if (row.copy) {
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(stage(row.target)))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  std::vector<std::string> argv = {SUITE_HARNESS, "verify", "--config", SUITE_CONFIG, row.target};
  const std::vector<std::string> words = row.words(dir);
  const bool whole_directory = words.size() == 1;
  argv.insert(argv.end(), words.begin(), words.end());
  for (const char* w : {"--skip-label", "slow", "--json", "", "--junit", ""}) argv.push_back(w);
  argv[argv.size() - 3] = (work / "r.json").string();
  argv[argv.size() - 1] = (work / "r.xml").string();

  SpawnRequest request;
  request.argv = argv;
  request.timeout = std::chrono::minutes(10);
  SpawnResult run = spawn_and_wait(request);
  const std::string said = "\nstdout:\n" + run.stdout_bytes + "\nstderr:\n" + run.stderr_bytes;
  ASSERT_EQ(run.ending, SpawnResult::Ending::exited) << describe_ending(run) << said;
  EXPECT_EQ(run.exit_status, row.exit_status) << said;
  if (row.exit_status == 2) {
    EXPECT_FALSE(fs::exists(work / "r.json")) << "a usage error writes no verdicts";
    return;
  }

  std::ifstream in(work / "r.json");
  const json j = json::parse(in);
  EXPECT_EQ(j.at("target"), row.target);
  std::map<std::string, std::string> results;
  for (const auto& b : j.at("binaries")) {
    const std::string name = b.at("deliverable");
    results[name] = b.at("result");
    EXPECT_EQ(b.at("target"), row.target);
    EXPECT_EQ(b.at("binary"), whole_directory ? (dir / name).string() : words[1]);
    const std::string expected = row.results.contains(name) ? row.results.at(name) : "pass";
    EXPECT_EQ(b.at("result"), expected) << name << said;
    if (expected == "fail") {
      EXPECT_GT(b.at("failed").get<int>(), 0) << name;
      ASSERT_FALSE(b.at("failures").empty()) << name;
      for (const auto& f : b.at("failures")) {
        EXPECT_FALSE(f.at("name").get<std::string>().empty());
        EXPECT_NE(f.at("detail").get<std::string>().find("standard output"), std::string::npos) << f.dump();
      }
    }
    if (expected == "pass") {
      EXPECT_EQ(b.at("failed"), 0);
      EXPECT_GT(b.at("passed").get<int>() + b.at("skipped").get<int>(), 0) << name;
    }
    if (row.errors.contains(name)) {
      std::string line = replace_all(row.errors.at(name), "{dir}", dir.string());
      line = replace_all(line, "{native}", staged_format(config().target("x86_64"))->describe());
      if (auto foreign = foreign_target(); !foreign.empty())
        line = replace_all(line, "{foreign}", staged_format(config().target(foreign))->describe());
      EXPECT_EQ(b.at("error"), line);
      EXPECT_NE(run.stdout_bytes.find(line), std::string::npos) << "the one line is printed" << said;
    }
  }
  // Every deliverable the row expects a verdict on has one.
  for (const auto& [name, result] : row.results) EXPECT_TRUE(results.contains(name)) << name;
  if (whole_directory) {
    // A directory: every deliverable of the target that is there has a
    // verdict, and nothing else.
    for (const auto& [name, d] : config().deliverables) {
      bool there = fs::is_regular_file(dir / name);
      EXPECT_EQ(results.contains(name), there) << name;
    }
  }
  EXPECT_EQ(j.at("missing").get<std::vector<std::string>>(), row.missing);
  std::vector<std::string> ignored;
  for (const auto& i : j.at("ignored")) ignored.push_back(i.at("name"));
  EXPECT_EQ(ignored, row.ignored);
  for (const auto& name : row.ignored)
    EXPECT_NE(run.stdout_bytes.find("ignored " + name + ":"), std::string::npos) << name << said;

  // The JUnit file counts the same verdicts.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((work / "r.xml").c_str()));
  int bad_suites = 0;
  for (const auto& s : doc.select_nodes("/testsuites/testsuite"))
    if (s.node().attribute("failures").as_int() + s.node().attribute("errors").as_int() > 0) ++bad_suites;
  EXPECT_EQ(static_cast<size_t>(bad_suites), row.results.size() + row.missing.size());
  if (!HasFailure()) fs::remove_all(work);  // kept to look at when the test fails
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VerifyDirectory, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

// One staged binary verified under a runner of the user's, with the user's
// expectations and an earlier run as the baseline: what each gives as exit
// status, printed lines and JSON. `env` starts the program unchanged; the
// shell wrapper writes to standard error first, which fails every case.
struct RunnerRow {
  std::string name;
  std::vector<std::string> words;  // after "verify x86_64 argcase1 BINARY"
  std::string expectations;        // the expectation file's text, or none
  bool baseline = false;           // compare with a clean run made first
  int exit_status = 0;
  std::map<std::string, int> counts;  // JSON counts of the binary that must be so
  std::string says;                   // printed (on either stream)
};

// A deliverable staged for a target that does not run its cases there
// (win64's dialog program, which its own tests check) is passed over with
// its declaration's reason, not verified and failed; the others are found.
TEST(VerifyDirectoryScan, PassesOverADeliverableTheTargetDoesNotRun) {
  const TargetInfo& win64 = config().target("win64");
  const std::string why = config().deliverable("dimtext").not_built_on("win64");
  ASSERT_FALSE(why.empty()) << "the dialog program's declaration gives win64 a reason";
  const fs::path dir = fs::path(VERIFY_WORK) / "scan-win64";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"dimtext.exe", "addcall.exe"}) std::ofstream(dir / name) << "MZ";
  const DirectoryScan scan = scan_directory(config(), win64, dir);
  ASSERT_EQ(scan.binaries.size(), 1u);
  EXPECT_EQ(scan.binaries[0].deliverable, "addcall");
  ASSERT_EQ(scan.ignored.size(), 1u);
  EXPECT_EQ(scan.ignored[0].name, "dimtext.exe");
  EXPECT_EQ(scan.ignored[0].why, "its cases are not run on win64: " + why);
  EXPECT_EQ(std::count(scan.missing.begin(), scan.missing.end(), "dimtext"), 0);
  fs::remove_all(dir);
}

TEST(VerifyUnderRunner, RunnerExpectationsAndBaseline) {
  if (!fs::is_regular_file(stage("x86_64") / "manifest.json")) GTEST_SKIP() << "x86_64 is not staged: run ./suite build";
  const std::string noisy = "sh -c 'echo noise >&2; exec \"$0\" \"$@\"'";
  const std::string expect_count3 =
      R"({"expectations": [{"target": "x86_64", "deliverable": "argcase1", "case": "count 3", "expect": "fail",
                      "reason": "a known failure"}]})";
  const std::string expect_all = R"({"expectations": [
  {"target": "x86_64", "deliverable": "argcase1", "expect": "fail", "reason": "the wrapper writes to stderr"}]})";
  const std::vector<RunnerRow> table = {
      {"runner_not_found", {"--runner", "no-such-runner-anywhere -x"}, "", false, 2, {},
       "the runner no-such-runner-anywhere is not found in PATH"},
      {"under_env", {"--runner", "env"}, "", false, 0, {{"failed", 0}, {"unexpected_passed", 0}}, "runner: env (env"},
      {"unexpected_pass", {"--runner", "env"}, expect_count3, false, 1, {{"unexpected_passed", 1}, {"failed", 0}},
       "XPASS   x86_64/argcase1: count 3: passed, but expected to fail: a known failure"},
      {"expected_failures_pass_the_run", {"--runner", noisy, "--runner-version", "dash"}, expect_all, false, 0,
       {{"passed", 0}, {"failed", 0}, {"unexpected_passed", 0}}, "expected failures, 0 unexpected passes"},
      {"stale_expectation", {"--runner", "env"},
       R"({"expectations": [
  {"target": "x86_64", "deliverable": "argcase1", "expect": "skip", "reason": "r"},
  {"target": "x86_64", "deliverable": "argcase1", "case": "count 99", "expect": "fail", "reason": "r"}]})",
       false, 2, {}, ":3: no case named \"count 99\" in argcase1's case table"},
      {"newly_failing", {"--runner", noisy, "--runner-version", "dash"}, "", true, 1, {},
       "NEWLY FAILING  x86_64/argcase1: count 3"},
      {"nothing_new", {"--runner", "env"}, "", true, 0, {}, "0 newly failing, 0 newly passing"},
  };
  const fs::path work = fs::path(VERIFY_WORK) / "runner";
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string binary = (stage("x86_64") / "argcase1").string();
  auto verify = [&](std::vector<std::string> words) {
    std::vector<std::string> argv = {SUITE_HARNESS, "verify", "--config", SUITE_CONFIG, "x86_64", "argcase1", binary};
    argv.insert(argv.end(), words.begin(), words.end());
    SpawnRequest request;
    request.argv = argv;
    request.timeout = std::chrono::minutes(5);
    return spawn_and_wait(request);
  };
  ASSERT_EQ(verify({"--json", (work / "baseline.json").string()}).exit_status, 0);
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> words = row.words;
    const fs::path json_file = work / (row.name + ".json");
    words.insert(words.end(), {"--json", json_file.string()});
    if (!row.expectations.empty()) {
      std::ofstream(work / (row.name + ".expect.json")) << row.expectations;
      words.insert(words.end(), {"--expect", (work / (row.name + ".expect.json")).string()});
    }
    if (row.baseline) words.insert(words.end(), {"--baseline", (work / "baseline.json").string()});
    const SpawnResult run = verify(words);
    const std::string said = run.stdout_bytes + run.stderr_bytes;
    EXPECT_EQ(run.exit_status, row.exit_status) << said;
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    if (row.exit_status == 2) {
      EXPECT_EQ(run.stdout_bytes, "") << "nothing ran";
      EXPECT_EQ(std::count(run.stderr_bytes.begin(), run.stderr_bytes.end(), '\n'), 1) << "one error line";
      continue;
    }
    std::ifstream in(json_file);
    const json j = json::parse(in);
    EXPECT_EQ(j.at("runner").at("words").at(0), row.words[1].substr(0, row.words[1].find(' ')));
    EXPECT_FALSE(j.at("runner").at("version").get<std::string>().empty());
    const json& b = j.at("binaries").at(0);
    for (const auto& [key, value] : row.counts) EXPECT_EQ(b.at(key), value) << key;
    for (const auto& c : b.at("cases"))  // every case is listed with its result
      EXPECT_FALSE(c.at("result").get<std::string>().empty());
  }
  if (!HasFailure()) fs::remove_all(work);
}

}  // namespace
}  // namespace suite
