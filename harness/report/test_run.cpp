/*
 * Keeps a test run's record on disk and decides from it which checks belong to the run. The file
 * is the only state shared between the calls: beginning a run writes it, ending one reads it back,
 * adds the end and writes it again, and a check compares the id in its environment with the id
 * stored there. Begin, checks and end can therefore be separate processes, but the begin must come
 * first. A new begin in the same directory replaces the record, and checks still carrying the old
 * id no longer match.
 */
#include "test_run.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string_view>

#include "atomic_file.h"
#include "labels.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

// Serves both as a parser and as a check: read_run calls it to refuse a bad start time, end_run to
// measure from it.
std::time_t started_time(const TestRun& run) {
  const auto t = utc_time(run.started);
  if (!t) throw std::runtime_error(run_file(run.dir).string() + ": not a UTC time as runs record it: " + run.started);
  return *t;
}

// Rewrites the whole record, so a field that is to survive end_run must be both written here and
// read in read_run. Unset fields are left out, and read_run turns their absence back into the
// defaults.
void write_run(const TestRun& run) {
  nlohmann::json j = {{"run", run.id}, {"started", run.started}};
  if (!run.ended.empty()) j["ended"] = run.ended;
  if (run.build_seconds) j["build_seconds"] = *run.build_seconds;
  if (run.test_seconds) j["test_seconds"] = *run.test_seconds;
  if (!run.shard.empty()) j["shard"] = run.shard;
  if (run.full) j["full"] = true;
  fs::create_directories(run.dir);
  write_atomically(run_file(run.dir), j.dump(2) + "\n");
}

}  // namespace

fs::path run_file(const fs::path& results_dir) { return results_dir / "run.json"; }
fs::path junit_file(const fs::path& results_dir) { return results_dir / "junit.xml"; }
fs::path test_list_file(const fs::path& results_dir) { return results_dir / "tests.json"; }

TestRun begin_run(const fs::path& results_dir, std::optional<double> build_seconds, const std::string& shard,
                  bool full) {
  TestRun run;
  run.dir = results_dir;
  run.started = utc_now();
  // The start to the second, and a random part for two runs begun in the
  // same second on different machines (shards).
  char suffix[8];
  // The mask keeps 24 bits, so the text is exactly six hex digits, which with the terminator take
  // seven of the eight bytes.
  std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(std::random_device{}() & 0xffffff));
  std::string compact = run.started;  // 20260501T120000Z
  for (const char c : {'-', ':'}) std::erase(compact, c);
  run.id = compact + "-" + suffix;
  run.build_seconds = build_seconds;
  run.shard = shard;
  run.full = full;
  write_run(run);
  return run;
}

TestRun end_run(const fs::path& results_dir) {
  auto run = read_run(results_dir);
  if (!run) throw std::runtime_error("no test run to end: " + run_file(results_dir).string() + " is missing");
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  run->ended = utc_text(now);
  // Both times are whole seconds, and the same `now` gives the recorded end: 12:00:00 to 12:12:39
  // is stored as 759.
  run->test_seconds = static_cast<double>(now - started_time(*run));
  write_run(*run);
  return *run;
}

std::optional<TestRun> read_run(const fs::path& results_dir) {
  const fs::path file = run_file(results_dir);
  if (!fs::exists(file)) return std::nullopt;
  std::ifstream in(file);
  try {
    const auto j = nlohmann::json::parse(in);
    TestRun run;
    run.dir = results_dir;
    run.id = j.at("run").get<std::string>();
    run.started = j.at("started").get<std::string>();
    // Called only for its throw; it needs run.dir and run.started set already, since its message
    // names both.
    started_time(run);
    run.ended = j.value("ended", "");
    if (j.contains("build_seconds")) run.build_seconds = j.at("build_seconds").get<double>();
    if (j.contains("test_seconds")) run.test_seconds = j.at("test_seconds").get<double>();
    run.shard = j.value("shard", "");
    run.full = j.value("full", false);
    if (run.id.empty()) throw std::runtime_error(file.string() + ": the run has no id");
    // The runtime errors thrown above already name the file and pass through; only the JSON
    // library's own exceptions, for bad syntax, a missing key or a wrong type, are reworded below.
    return run;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": not a test run's record: " + e.what());
  }
}

std::string run_of_check(const fs::path& results_dir, const char* suite_run) {
  // Answered before the record is read, so a malformed run.json cannot stop a check made by hand.
  if (!suite_run || !*suite_run) return "";
  const auto run = read_run(results_dir);
  // read_run refuses an empty id, so "" can only mean that the check is outside the run.
  return run && run->id == suite_run ? run->id : "";
}

std::string run_of_this_check(const fs::path& results_dir, std::ostream& note) {
  const char* suite_run = std::getenv("SUITE_RUN");
  std::string run = run_of_check(results_dir, suite_run);
  if (run.empty())
    note << "note: "
         << (suite_run && *suite_run
                 ? "SUITE_RUN=" + std::string(suite_run) + " is not the run in " + results_dir.string()
                 : std::string("checked outside a test run"))
         << ": the result is kept apart (under " << (results_dir / "later").string()
         << "), and the report lists it as checked after the run, not in its table\n";
  return run;
}

bool in_full_run() {
  const char* value = std::getenv("SUITE_FULL_RUN");
  return value && std::string_view(value) == "1";
}

}  // namespace suite
