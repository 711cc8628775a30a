// `suite-harness roundtrip` and `compile` end to end, on the built suite:
// the samples' own sources round-trip at 100%, a changed constant is caught
// by the cases, a source that does not compile is reported with the
// compiler's words, and a decompiler that cannot be started is one error.
// Needs the suite built (the targets' stage plans and staged binaries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>

#include "stage_plan.h"
#include "subprocess.h"
#include "suite_config.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const SuiteConfig& config() {
  static const SuiteConfig c = load_config(SUITE_CONFIG);
  return c;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The samples' own sources, one <deliverable>.c per deliverable built from
// one C file, as a user's directory of C would hold them.
void write_own_sources(const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& [name, d] : config().deliverables) {
    const fs::path source = config().root / "test" / "source" / d.source;
    if (fs::is_regular_file(source)) fs::copy_file(source, dir / (name + ".c"));
  }
}

// Replaces the first `from` in `file` by `to`; the test fails if there is none.
void edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = read(file);
  auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
}

// suite-harness COMMAND --config SUITE_CONFIG WORDS...
SpawnResult harness(const std::string& command, const std::vector<std::string>& words) {
  SpawnRequest request;
  request.argv = {SUITE_HARNESS, command, "--config", SUITE_CONFIG};
  request.argv.insert(request.argv.end(), words.begin(), words.end());
  request.timeout = std::chrono::minutes(20);
  return spawn_and_wait(request);
}

bool built(const std::string& target) {
  const TargetInfo& info = config().target(target);
  return info.missing.empty() && fs::is_regular_file(stage_plan_path(info.build_dir, "")) &&
         fs::is_regular_file(info.stage_dir / "manifest.json");
}

struct Row {
  std::string name;
  std::string target;
  std::vector<std::string> words;                  // after the target; {sources} and {work} filled in
  std::function<void(const fs::path& sources)> change = [](const fs::path&) {};
  int exit_status = 0;
  std::map<std::string, std::string> results;      // deliverable -> result, where not a re-executable run
  std::vector<std::string> log_holds;              // words the does_not_compile log must hold
  std::vector<std::string> excluded;               // deliverables listed as excluded
  std::string stderr_holds;                        // exit 2: the one error line
  std::string not_run_holds;                       // the target is left out whole, saying this
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<Row> rows() {
  return {
      // Every deliverable built from one C file, on the native target.
      {.name = "own_sources_x86_64", .target = "x86_64", .words = {"--sources", "{sources}", "--skip-label", "slow"},
       .excluded = {"dimtext"}},
      // A deliverable the target does not build is excluded with its reason
      // and counted nowhere. (The win64 programs' names are checked by the
      // compile test: their cases under wine are left to the conformance
      // tests, whose wine session this test would not share.)
      {.name = "win64_excludes_what_it_does_not_build", .target = "win64",
       // Unsandboxed: wine's server opens its programs' files in its own
       // view, which no sandbox bounds, so a sandboxed round trip (the
       // default) runs nothing on win64.
       .words = {"--sources", "{sources}", "--deliverable", "statdump", "--no-sandbox"}, .excluded = {"statdump"}},
      // A target declared not run gives no rate: nothing is compiled or
      // counted, and the report says why.
      {.name = "target_not_run_sh4", .target = "sh4", .words = {"--sources", "{sources}"},
       .not_run_holds = "runs no program: Debian 12's C library for sh4"},
      // An emulated, big-endian target.
      {.name = "own_sources_mips", .target = "mips",
       .words = {"--sources", "{sources}", "--deliverable", "bigcompare", "--deliverable", "symdigest",
                 "--deliverable", "ptrpick1", "--skip-label", "slow"}},
      {.name = "changed_constant", .target = "x86_64",
       .words = {"--sources", "{sources}", "--deliverable", "countten", "--deliverable", "argcase1"},
       .change = [](const fs::path& s) { edit(s / "countten.c", "a <= 9", "a <= 8"); },
       .exit_status = 1, .results = {{"countten", "fails"}}},
      {.name = "does_not_compile", .target = "x86_64",
       .words = {"--sources", "{sources}", "--deliverable", "fibloop", "--deliverable", "argcase1"},
       .change = [](const fs::path& s) { edit(s / "fibloop.c", "int main", "int main main"); },
       .exit_status = 1, .results = {{"fibloop", "does_not_compile"}}, .log_holds = {"fibloop.c", "error"}},
      {.name = "missing_source", .target = "x86_64",
       .words = {"--sources", "{sources}", "--deliverable", "signguard"},
       .change = [](const fs::path& s) { fs::remove(s / "signguard.c"); },
       .exit_status = 1, .results = {{"signguard", "not_produced"}}},
      // A stand-in decompiler that gives back the sample's own source for
      // the stripped binary it is handed.
      {.name = "decompiler_stand_in", .target = "x86_64",
       .words = {"--decompiler", "sh -c 'test -x \"$1\" && cp \"$3\" \"$2\"' sh {binary} {output} {sources}/countten.c",
                 "--deliverable", "countten"}},
      {.name = "decompiler_not_found", .target = "x86_64",
       .words = {"--decompiler", "no-such-decompiler {binary} {output}"},
       .exit_status = 2, .stderr_holds = "cannot start no-such-decompiler"},
  };
}

std::string fill(std::string word, const fs::path& sources) {
  if (auto at = word.find("{sources}"); at != std::string::npos) word.replace(at, 9, sources.string());
  return word;
}

class Roundtrip : public ::testing::TestWithParam<Row> {};

TEST_P(Roundtrip, ReportsEachDeliverableAndTheRate) {
  const Row& row = GetParam();
  if (!built(row.target)) GTEST_SKIP() << row.target << " is not built here: run ./suite build";
  const fs::path work = fs::path(ROUNDTRIP_WORK) / row.name;
  fs::remove_all(work);
  const fs::path sources = work / "sources";
  write_own_sources(sources);
  row.change(sources);
  std::vector<std::string> words = {row.target, "--work", (work / "out").string(), "--json",
                                    (work / "r.json").string()};
  for (const auto& w : row.words) words.push_back(fill(w, sources));

  SpawnResult run = harness("roundtrip", words);
  const std::string said = "\nstdout:\n" + run.stdout_bytes + "\nstderr:\n" + run.stderr_bytes;
  ASSERT_EQ(run.ending, SpawnResult::Ending::exited) << describe_ending(run) << said;
  ASSERT_EQ(run.exit_status, row.exit_status) << said;
  if (row.exit_status == 2) {
    EXPECT_NE(run.stderr_bytes.find(row.stderr_holds), std::string::npos) << said;
    // One error line; a note the harness gives about the machine (programs
    // keeping root's rights in a checkout the program user cannot enter) is
    // not an error.
    std::istringstream lines(run.stderr_bytes);
    int errors = 0;
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("suite: note:")) ++errors;
    EXPECT_EQ(errors, 1) << "one error line" << said;
    EXPECT_FALSE(fs::exists(work / "r.json"));
    return;
  }

  const json j = json::parse(read(work / "r.json"));
  ASSERT_EQ(j.at("targets").size(), 1u);
  const json& t = j.at("targets").at(0);
  EXPECT_EQ(t.at("target"), row.target);
  if (!row.not_run_holds.empty()) {
    EXPECT_NE(t.value("not_run", "").find(row.not_run_holds), std::string::npos) << t.dump(1);
    EXPECT_TRUE(t.at("deliverables").empty()) << t.dump(1);
    EXPECT_TRUE(!fs::exists(work / "out") || fs::is_empty(work / "out")) << "nothing is compiled";
    return;
  }
  int good = 0;
  for (const auto& d : t.at("deliverables")) {
    const std::string name = d.at("deliverable");
    const std::string expected = row.results.contains(name) ? row.results.at(name) : "reexecutable";
    if (expected == "reexecutable") {
      EXPECT_EQ(d.at("result"), "ran") << name << said;
      EXPECT_TRUE(d.at("reexecutable").get<bool>()) << d.dump(1) << said;
      EXPECT_EQ(d.at("passed"), d.at("cases")) << name;
      EXPECT_GT(d.at("cases").get<int>(), 0) << name;
      const fs::path program = d.at("program").get<std::string>();
      EXPECT_EQ(program.filename().string(), name + config().target(row.target).exe_suffix);
      ++good;
    } else if (expected == "fails") {
      EXPECT_EQ(d.at("result"), "ran") << name;
      EXPECT_FALSE(d.at("reexecutable").get<bool>()) << name;
      EXPECT_LT(d.at("passed").get<int>(), d.at("cases").get<int>()) << name;
      EXPECT_FALSE(d.at("verify").at("failures").empty()) << name;
      EXPECT_NE(run.stdout_bytes.find("passes " + std::to_string(d.at("passed").get<int>()) + " of " +
                                      std::to_string(d.at("cases").get<int>()) + " cases"),
                std::string::npos) << said;
    } else {
      EXPECT_EQ(d.at("result"), expected) << name << said;
      EXPECT_FALSE(d.at("why").get<std::string>().empty()) << name;
    }
    if (expected == "does_not_compile")
      for (const auto& w : row.log_holds)
        EXPECT_NE(d.at("log").get<std::string>().find(w), std::string::npos) << w << " not in " << d.at("log");
  }
  for (const auto& [name, result] : row.results) {
    bool listed = false;
    for (const auto& d : t.at("deliverables")) listed |= d.at("deliverable") == name;
    EXPECT_TRUE(listed) << name << " has no verdict";
  }
  std::vector<std::string> excluded;
  for (const auto& e : t.at("excluded")) {
    excluded.push_back(e.at("deliverable"));
    EXPECT_FALSE(e.at("why").get<std::string>().empty());
  }
  EXPECT_EQ(excluded, row.excluded);
  EXPECT_EQ(t.at("reexecutable"), good);
  EXPECT_EQ(t.at("total"), t.at("deliverables").size());
  if (t.at("total") == 0) EXPECT_TRUE(t.at("rate").is_null());
  else if (row.exit_status == 0) EXPECT_EQ(t.at("rate"), 1.0);
  EXPECT_EQ(j.at("overall").at("reexecutable"), good);
}

INSTANTIATE_TEST_SUITE_P(Roundtrip, Roundtrip, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

// `compile`: the compiler's own message and status on a fault, the target's
// program name on success, and no settings for a build the target lacks.
TEST(Compile, ShowsTheCompilersWordsAndNamesTheProgram) {
  if (!built("win64")) GTEST_SKIP() << "win64 is not built here: run ./suite build";
  const fs::path work = fs::path(ROUNDTRIP_WORK) / "compile";
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "good.c") << "#include <stdio.h>\nint main(void) { puts(\"hi\"); return 0; }\n";
  std::ofstream(work / "bad.c") << "int main(void) { return undeclared_name; }\n";

  SpawnResult good = harness("compile", {"win64", (work / "good.c").string(), "-o", (work / "good").string(),
                              "--like", "argcase2"});
  EXPECT_EQ(good.exit_status, 0) << good.stdout_bytes << good.stderr_bytes;
  EXPECT_TRUE(fs::is_regular_file(work / "good.exe")) << good.stdout_bytes;
  EXPECT_EQ(read(work / "good.exe").substr(0, 2), "MZ");

  SpawnResult bad = harness("compile", {"win64", (work / "bad.c").string(), "-o", (work / "bad").string()});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_NE(bad.stderr_bytes.find("bad.c:1:"), std::string::npos) << bad.stderr_bytes;
  EXPECT_NE(bad.stderr_bytes.find("undeclared_name"), std::string::npos) << bad.stderr_bytes;
  EXPECT_NE(bad.stderr_bytes.find("the compiler ended with exit status 1"), std::string::npos) << bad.stderr_bytes;

  SpawnResult unbuilt = harness("compile", {"win64", (work / "good.c").string(), "-o", (work / "x").string(),
                                 "--like", "statdump"});
  EXPECT_EQ(unbuilt.exit_status, 2);
  EXPECT_NE(unbuilt.stderr_bytes.find("statdump is not built for win64"), std::string::npos) << unbuilt.stderr_bytes;
}

}  // namespace
}  // namespace suite
