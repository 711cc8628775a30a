#include "case_runner.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "byte_diff.h"
#include "fixture.h"
#include "parallel_for.h"
#include "program_rights.h"
#include "shown_owner.h"
#include "stat_report.h"

namespace suite {

const char* verdict_name(CaseResult::Verdict v) {
  switch (v) {
    case CaseResult::Verdict::pass: return "pass";
    case CaseResult::Verdict::skipped: return "skipped";
    case CaseResult::Verdict::wrong_output: return "wrong output";
    case CaseResult::Verdict::wrong_status: return "wrong exit status";
    case CaseResult::Verdict::signaled: return "killed by a signal";
    case CaseResult::Verdict::timed_out: return "timed out";
    case CaseResult::Verdict::wrote_stderr: return "wrote to standard error";
    case CaseResult::Verdict::not_started: return "could not start";
    case CaseResult::Verdict::too_much_output: return "too much output";
    case CaseResult::Verdict::out_of_memory: return "ran out of memory";
    case CaseResult::Verdict::left_running: return "left processes running";
  }
  return "?";
}

const CaseExpectation* ExpectedCases::find(const std::string& name) const {
  if (auto it = by_case.find(name); it != by_case.end()) return &it->second;
  return every_case ? &*every_case : nullptr;
}

CaseStatus case_status(const CaseResult& r) {
  if (r.verdict == CaseResult::Verdict::skipped) return CaseStatus::skipped;
  const bool expected_fail = r.expected && r.expected->kind == CaseExpectation::Kind::fail;
  const bool may_fail = r.expected && r.expected->kind != CaseExpectation::Kind::skip;
  if (r.verdict == CaseResult::Verdict::pass) return expected_fail ? CaseStatus::unexpected_pass : CaseStatus::pass;
  return may_fail ? CaseStatus::expected_fail : CaseStatus::fail;
}

namespace {

// Each case status and its spelling, the one table of both.
constexpr std::pair<CaseStatus, const char*> kCaseStatusNames[] = {{CaseStatus::pass, "pass"},
                                                                   {CaseStatus::fail, "fail"},
                                                                   {CaseStatus::expected_fail, "expected_fail"},
                                                                   {CaseStatus::unexpected_pass, "unexpected_pass"},
                                                                   {CaseStatus::skipped, "skipped"}};

}  // namespace

const char* case_status_name(CaseStatus s) {
  for (const auto& [status, name] : kCaseStatusNames)
    if (status == s) return name;
  return "?";
}

std::optional<CaseStatus> parse_case_status(std::string_view name) {
  for (const auto& [status, spelling] : kCaseStatusNames)
    if (spelling == name) return status;
  return std::nullopt;
}

CaseResult judge(const Case& c, const SpawnResult& run) {
  using V = CaseResult::Verdict;
  CaseResult r;
  r.test_case = &c;
  r.seconds = std::chrono::duration<double>(run.elapsed).count();
  std::vector<std::pair<V, std::string>> problems;
  switch (run.ending) {
    case SpawnResult::Ending::failed_to_start:
      problems.emplace_back(V::not_started, run.start_error);
      break;
    case SpawnResult::Ending::timed_out:
      problems.emplace_back(V::timed_out, "no end after " + std::to_string(c.timeout_seconds) +
                                              " s; its process group was killed, and every process it started");
      break;
    case SpawnResult::Ending::output_limit: {
      const bool on_stdout = run.limited_stream == "standard output";
      const std::string& bytes = on_stdout ? run.stdout_bytes : run.stderr_bytes;
      std::string text = describe_ending(run) + "\n    first bytes: \"" + escape_bytes(bytes.substr(0, 64)) + "\"";
      if (on_stdout) text += "\n    " + describe_difference(c.expected_stdout, run.stdout_bytes);
      problems.emplace_back(V::too_much_output, text);
      break;
    }
    case SpawnResult::Ending::out_of_memory:
      problems.emplace_back(V::out_of_memory, describe_ending(run));
      break;
    case SpawnResult::Ending::signaled:
      problems.emplace_back(V::signaled, describe_ending(run));
      break;
    case SpawnResult::Ending::exited:
      break;
  }
  if (run.left_running > 0)
    problems.emplace_back(V::left_running, "left " + std::to_string(run.left_running) +
                                               (run.left_running == 1 ? " process" : " processes") +
                                               " running after it ended; killed");
  if (run.ending != SpawnResult::Ending::failed_to_start && run.ending != SpawnResult::Ending::output_limit) {
    if (!run.stderr_bytes.empty())
      problems.emplace_back(V::wrote_stderr, "standard error: \"" + escape_bytes(run.stderr_bytes.substr(0, 400)) + "\"");
    if (auto diff = describe_difference(c.expected_stdout, run.stdout_bytes); !diff.empty())
      problems.emplace_back(V::wrong_output, "standard output: " + diff);
    if (run.ending == SpawnResult::Ending::exited && c.expected_status && *c.expected_status != run.exit_status)
      problems.emplace_back(V::wrong_status, "expected exit status " + std::to_string(*c.expected_status) +
                                                 ", got " + std::to_string(run.exit_status));
  }
  if (problems.empty()) return r;
  r.verdict = problems.front().first;
  for (const auto& [verdict, text] : problems) {
    if (!r.detail.empty()) r.detail += "\n";
    r.detail += text;
  }
  return r;
}

namespace {

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
  return s;
}

// The case as it is run: its fixture made in `dir` (the program's working
// directory, given to it by absolute path) and named in its words,
// and its expected output filled in from the stat it names, its owners as
// the program sees them (sandboxed, through the user namespace's mapping).
// Done just before the run, so that the expectation describes the path the
// program sees.
Case prepare(const Case& c, const std::filesystem::path& dir, const std::optional<OwnerView>& owners) {
  Case ready = c;
  if (c.fixture) {
    const std::string path = make_fixture(*c.fixture, dir).string();
    for (auto& arg : ready.args) arg = replace_all(arg, "{fixture}", path);
    if (ready.stat_path) ready.stat_path = replace_all(*ready.stat_path, "{fixture}", path);
  }
  if (!c.stdout_template.empty()) {
    std::optional<std::filesystem::path> stat_path;
    if (ready.stat_path) stat_path = *ready.stat_path;
    ready.expected_stdout = expand_template(c.stdout_template, stat_fields(stat_path, owners));
  }
  return ready;
}

// A file of the system's own (under /dev or /proc) that the case names in
// its arguments, environment or stat path and this machine does not have
// (a bare root, where the release's checker runs), or "": the case needs
// what is not here, so it is skipped rather than failed.
std::string missing_system_file(const Case& c) {
  auto absent = [](const std::string& word) {
    std::error_code error;
    return (word.starts_with("/dev/") || word.starts_with("/proc/")) && !std::filesystem::exists(word, error);
  };
  std::vector<std::string> named = c.args;
  for (const auto& [name, value] : c.env) named.push_back(value);
  if (c.stat_path) named.push_back(*c.stat_path);
  for (const auto& word : named)
    if (absent(word)) return "it needs " + word + ", which this machine does not have";
  return "";
}

}  // namespace

std::size_t stdout_limit(const Case& c, const RunLimits& limits) {
  return std::min(limits.stdout_ceiling, 2 * c.expected_stdout.size() + (std::size_t{64} << 10));
}

std::vector<CaseResult> run_cases(const CaseTable& table, const TargetInfo& target, const std::string& binary,
                                  unsigned jobs, const std::vector<std::string>& skip_labels,
                                  const RunLimits& limits, const ExpectedCases& expected) {
  std::vector<CaseResult> results(table.cases.size());
  // The binary where the program user can run it: a copy for the whole
  // run only when it lies where that user cannot reach.
  std::unique_ptr<ReachableBinary> reachable;
  try {
    reachable = std::make_unique<ReachableBinary>(binary);
  } catch (const std::exception& e) {
    for (size_t i = 0; i < table.cases.size(); ++i)
      results[i] = CaseResult{&table.cases[i], CaseResult::Verdict::not_started, e.what(), 0, {}};
    return results;
  }
  const std::string& program = reachable->path();
  parallel_for(table.cases.size(), jobs, [&](size_t i) {
    const Case& c = table.cases[i];
    if (!target.not_run.empty()) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, target.target + " runs no program: " + target.not_run, 0, {}};
      return;
    }
    if (auto why = c.skip_reason(target.target); !why.empty()) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, why, 0, {}};
      return;
    }
    if (auto why = missing_system_file(c); !why.empty()) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, why, 0, {}};
      return;
    }
    if (auto why = target.cannot_pass(program, c.args); !why.empty()) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, why, 0, {}};
      return;
    }
    if (auto label = std::find_first_of(c.labels.begin(), c.labels.end(), skip_labels.begin(), skip_labels.end());
        label != c.labels.end()) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, "labelled " + *label + ", left out on request", 0, {}};
      return;
    }
    const CaseExpectation* expectation = expected.find(c.name);
    if (expectation && expectation->kind == CaseExpectation::Kind::skip) {
      results[i] = CaseResult{&c, CaseResult::Verdict::skipped, "expected to be skipped: " + expectation->reason, 0, {}};
      return;
    }
    // An owner the harness cannot give the fixture is shown through a
    // namespace of the program's own, or the case is skipped saying why.
    const auto shown = c.fixture ? owner_to_show(*c.fixture) : std::nullopt;
    const uid_t shown_uid = shown.value_or(0);
    if (shown)
      if (auto why = cannot_show_owner(); !why.empty()) {
        results[i] = CaseResult{&c, CaseResult::Verdict::skipped,
                                "only root can give its fixture to user " + std::to_string(shown_uid) + ", and " + why, 0, {}};
        return;
      }
    try {
      // A fresh empty directory to run in, with the case's fixture; it
      // goes, with whatever the program wrote there, when the case ends.
      TempDir dir("suite-case");
      give_to_program_user(dir.path());
      Case ready = prepare(c, dir.path(), shown ? shown_owner_view(shown_uid) : program_owner_view());
      ready.expected_stdout = target.as_written(ready.expected_stdout);  // the target's line ends
      SpawnRequest request;
      request.argv = target.command(program, ready.args);
      if (shown) request.argv = shown_owner_command(shown_uid, request.argv);
      request.stdin_bytes = ready.stdin_bytes;
      request.timeout = std::chrono::seconds(ready.timeout_seconds);
      request.extra_env = target.environment(ready.env);
      // The program's caches (fontconfig's, for the dialog program) go in
      // its own directory, which the program user can write, sandboxed or
      // not: a target whose system cache is missing (a foreign
      // architecture's, whose package scripts could not build it) then
      // builds its own instead of failing to, and no earlier run's cache,
      // written as root, decides whether a case passes.
      request.extra_env.emplace("XDG_CACHE_HOME", (dir.path() / ".cache").string());
      request.working_directory = dir.path();
      request.stdout_limit = stdout_limit(ready, limits);
      request.stderr_limit = limits.stderr_limit;
      request.memory_limit = limits.memory;
      request.spared_helpers = target.emulator_processes;
      request.rights = SpawnRequest::Rights::program;
      results[i] = judge(ready, spawn_and_wait(request));
      results[i].test_case = &c;
      if (expectation) results[i].expected = *expectation;
    } catch (const std::exception& e) {
      results[i] = CaseResult{&c, CaseResult::Verdict::not_started, e.what(), 0, {}};
      if (expectation) results[i].expected = *expectation;
    }
  });
  return results;
}

}  // namespace suite
