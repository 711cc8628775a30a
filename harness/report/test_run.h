// A test run's identity: `./suite test` begins a run before its tests and
// ends it after them, and keeps the record in <results_dir>/run.json:
//   {"run": "<id>", "started": "<UTC time>", "ended": "<UTC time>",
//    "build_seconds": <the build step's wall time>, "test_seconds": <the
//    tests' wall time, from begin to end>, "shard": "K/N"}
// ("ended" and "test_seconds" once it has ended; "build_seconds" when the
// run timed a build; "shard" when it ran one shard of the tests). The run's
// id reaches its tests as SUITE_RUN in their environment, and each result
// they write carries it; one written outside the run does not.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace suite {

struct TestRun {
  std::filesystem::path dir;  // the results directory it is the run of
  std::string id;
  std::string started, ended;  // UTC, "2026-05-01T12:00:00Z"; ended "" while it runs
  std::optional<double> build_seconds;
  std::optional<double> test_seconds;
  std::string shard;  // "K/N", or "" for every test
  // A full run (./suite test --all): the cases that targets leave to full
  // runs (their slow cases under emulation) ran too; otherwise a quick run.
  bool full = false;
};

// The files a run keeps in its results directory, beside its results: its
// record (run.json), the JUnit file ctest wrote (junit.xml) and ctest's list
// of the tests, with their labels (tests.json, `ctest --show-only=json-v1`).
// A shard's directory so holds all its machine ran.
std::filesystem::path run_file(const std::filesystem::path& results_dir);
std::filesystem::path junit_file(const std::filesystem::path& results_dir);
std::filesystem::path test_list_file(const std::filesystem::path& results_dir);

// Begins a run in `results_dir` (making it): a new id, started now.
TestRun begin_run(const std::filesystem::path& results_dir, std::optional<double> build_seconds,
                  const std::string& shard, bool full = false);

// Ends the run in `results_dir`: ended now, and its tests' wall time.
// Throws when no run was begun there.
TestRun end_run(const std::filesystem::path& results_dir);

// The run in `results_dir`, or nothing when none was begun there. Throws
// naming the file when it is malformed.
std::optional<TestRun> read_run(const std::filesystem::path& results_dir);

// The run a check belongs to, given SUITE_RUN from its environment (null
// when unset): that id when it is the run in `results_dir`, otherwise ""
// (a check by hand, or one whose run has been replaced by a newer one), so
// that it writes its result apart and leaves the run's own untouched.
std::string run_of_check(const std::filesystem::path& results_dir, const char* suite_run);

// The same for this process, from its SUITE_RUN; a check outside the run
// says on `note` that its result is kept apart, and why.
std::string run_of_this_check(const std::filesystem::path& results_dir, std::ostream& note);

// Whether this process checks in a full test run (./suite test --all sets
// SUITE_FULL_RUN=1), whose checks run every case, the slow ones under
// emulation too.
bool in_full_run();

}  // namespace suite
