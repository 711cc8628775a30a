// The program that runs a target's binaries: the emulator the target
// declares (qemu, wine; nothing where they run natively), or a runner of the
// user's choice (`--runner 'WORDS...'`), whose words replace the emulator's:
// the program and its arguments are appended to them. The runner changes
// only what starts the program; containment, limits, fresh directories and
// output bounds stay as they are. Every result names the runner it was made
// under, with its version.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "suite_config.h"

namespace suite {

// What the user asked for: a line of words (empty: the target's own
// emulator) and a version text (empty: ask the runner's --version).
struct RunnerChoice {
  std::string line;
  std::string version;
};

// The runner a run used, as every result records it.
struct Runner {
  std::vector<std::string> words;  // as they run, placeholders expanded; empty: natively
  std::string version;             // first line of its --version, the user's text, or "native"
  // What the runs under it get in their environment beyond the target's
  // own settings: for words that name {sysroot}, the target's loader
  // settings (TargetInfo::loader_env), which the declared emulator's words
  // pass to the program themselves, so that a runner given the sysroot
  // takes its libraries first as that emulator does. Results record the
  // words, not these.
  std::map<std::string, std::string> environment;
};

// Thrown when the runner's program cannot be started at all (not found, not
// executable): one error before any case runs, not a failure per case.
struct RunnerNotStarted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The words of a --runner line for `target`, {sysroot} and {triple} replaced
// by the target's declared values. Throws std::invalid_argument on a line
// that does not split, or on {sysroot} for a target that declares none.
std::vector<std::string> runner_words(const std::string& line, const TargetInfo& target);

// The file that `program` starts: itself when it holds a '/', else the first
// executable of that name in PATH. Throws RunnerNotStarted.
std::filesystem::path find_runner_program(const std::string& program);

// The first non-empty line `program --version` prints (on standard output,
// else on standard error). Throws std::runtime_error when it does not exit
// with status 0 or prints nothing.
std::string version_line(const std::filesystem::path& program);

// The runner of `target` for `choice`: checked to start and its version
// read (with `version` false, the version is left empty, for a run that
// records nothing). Throws RunnerNotStarted, or std::invalid_argument for
// words or a version that cannot be had.
// With `memo_dir`, the version is asked once for all the processes that
// share that directory (a test run's checks share the run's), and asked again
// only when the runner's file changes.
Runner resolve_runner(const TargetInfo& target, const RunnerChoice& choice, bool version = true,
                      const std::filesystem::path& memo_dir = {});

// `version_line` of `program`, remembered in `memo_dir` as described above
// (asked every time when `memo_dir` is empty).
std::string remembered_version_line(const std::filesystem::path& program, const std::filesystem::path& memo_dir);

// Resolves the runner of the target named `target` and makes it the one
// place every run of that target takes its emulator's words and settings
// from (its TargetInfo's `emulator` and `emulator_env` in `config`); returns
// it.
Runner use_runner(SuiteConfig& config, const std::string& target, const RunnerChoice& choice, bool version = true,
                  const std::filesystem::path& memo_dir = {});

// The target's declared runner, for results of runs that took no choice; a
// runner that cannot be asked its version (not installed here) is recorded
// with a version that says so.
Runner declared_runner(const TargetInfo& target, const std::filesystem::path& memo_dir = {});

// "qemu-arm -cpu arm1136 (qemu-arm version 7.2.22)", or "native".
std::string runner_text(const Runner& runner);

}  // namespace suite
