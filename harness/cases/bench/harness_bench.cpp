// Measures what the harness costs on top of running the programs themselves:
//  1. per case: bare posix_spawn + waitpid (output to /dev/null) against the
//     harness's spawn, capture and judgement of the same command, by default
//     and sandboxed, for each target named (TARGET or TARGET/VARIANT:
//     x86_64/static is the cheapest program to start, so the harness's own
//     share shows most there);
//  2. the speed-up of running many cases on every core against one;
//  3. the harness's own peak memory while a program prints for ever
//     (the bound on captured output at work).
// A target whose emulator needs preparing (wine) is prepared first, so the
// figures are those of a case in a run of many, as CTest runs them; a slow
// target gets fewer runs, enough for about ten seconds.
// Prints figures; it asserts nothing, so a busy machine cannot make it flake.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "case_runner.h"
#include "emulator_session.h"
#include "job_count.h"
#include "labels.h"
#include "program_rights.h"
#include "suite_config.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace suite;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the command as the program user where there is one (as the
// supervisor does), else as bare_run does.
double bare_run_as_program_user(const std::vector<std::string>& argv) {
  const auto user = program_user();
  std::vector<char*> ptrs;
  for (const auto& a : argv) ptrs.push_back(const_cast<char*>(a.c_str()));
  ptrs.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = ::vfork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (user && (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                 ::syscall(SYS_setresgid, user->gid, user->gid, user->gid) != 0 ||
                 ::syscall(SYS_setresuid, user->uid, user->uid, user->uid) != 0))
      ::_exit(126);
    ::execvp(ptrs[0], ptrs.data());
    ::_exit(127);
  }
  int status;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double bare_run(const std::vector<std::string>& argv) {
  std::vector<char*> ptrs;
  for (const auto& a : argv) ptrs.push_back(const_cast<char*>(a.c_str()));
  ptrs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ) != 0) {
    std::perror("posix_spawnp");
    std::exit(2);
  }
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// How a case's program is run: with the harness's own rights (as every
// program ran before the program user), as the program user (the default
// as root), or sandboxed.
enum class Rights { harness, program_user, sandboxed };

double harness_run(const Case& c, const std::vector<std::string>& argv, const TargetInfo& target,
                   Rights rights = Rights::program_user) {
  auto start = Clock::now();
  SandboxScope sandbox(rights == Rights::sandboxed);
  TempDir dir("suite-case");  // as run_cases gives each case
  SpawnRequest request;
  request.argv = argv;
  request.extra_env = target.environment();
  request.working_directory = dir.path();
  request.spared_helpers = target.emulator_processes;  // as for every case
  if (rights != Rights::harness) {
    give_to_program_user(dir.path());
    request.rights = SpawnRequest::Rights::program;
  }
  CaseResult r = judge(c, spawn_and_wait(request));
  if (r.verdict != CaseResult::Verdict::pass) {
    std::cerr << "case failed during the benchmark: " << r.detail << "\n";
    std::exit(2);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A case whose program prints for ever, first of all, so that the peak
// resident figure of this process is the harness's and the flood's alone.
void flood_figure() {
  long before = peak_resident_kib();
  Case c;
  c.name = "flood";
  c.args = {"forever"};
  c.expected_stdout = "1 2 3 4 5 6 7 8 9 10 a is 10, x is 10\n";
  c.timeout_seconds = 20;
  CaseTable table;
  table.cases = {c};
  TargetInfo native;
  native.target = "x86_64";
  auto start = Clock::now();
  auto results = run_cases(table, native, FIXTURE_PROGRAM, 1);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("flood: a program printing for ever ended as \"%s\" after %.3f s; harness peak resident %ld KiB "
              "(%ld KiB before the case; standard output bound %zu bytes)\n",
              verdict_name(results[0].verdict), seconds, peak_resident_kib(), before, stdout_limit(c, RunLimits{}));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One target's figures per case: a bare spawn, the harness's run, the same
// with root's rights (as before the program user), and sandboxed beside a
// bubblewrap sandbox of its own spawned bare.
struct PerCase {
  std::vector<double> bare, harness, as_before, sandbox, bare_sandbox;
  int runs = 0;
  bool owned_by_program_user = false;  // the emulator's prepared session is the program user's
  std::string no_sandbox;              // why it cannot be sandboxed here, or ""
};

PerCase measure_per_case(const TargetInfo& info, const Case& expected, const std::vector<std::string>& command,
                         int runs) {
  PerCase m;
  // Sandboxed (in the worker's sandbox, made once, with a fresh inside per
  // case), beside the same command in a bubblewrap sandbox of its own,
  // spawned bare: what a sandbox per case would cost.
  m.no_sandbox = cannot_sandbox(info);
  const auto sandbox_command_line = m.no_sandbox.empty() ? sandbox_command(command, fs::current_path()) : command;
  // An emulator prepared for a session (wine) is the program user's when
  // there is one: its prefix is theirs, and wine takes a prefix only from
  // its owner. Its programs then cannot run with root's rights, so the bare
  // spawn runs as the program user too and the figure against root's
  // rights is left out, saying why.
  m.owned_by_program_user = program_user() && !info.session.empty();
  auto bare_spawn = [&] { return m.owned_by_program_user ? bare_run_as_program_user(command) : bare_run(command); };
  double warm = 0;
  for (int i = 0; i < 5; ++i) bare_spawn(), warm = harness_run(expected, command, info);  // warm the caches
  m.runs = std::clamp(static_cast<int>(10.0 / std::max(warm, 1e-6)), std::min(runs, 20), runs);
  for (int i = 0; i < m.runs; ++i) {  // interleaved, so drift hits all alike
    m.bare.push_back(bare_spawn());
    m.harness.push_back(harness_run(expected, command, info));
    if (!m.owned_by_program_user) m.as_before.push_back(harness_run(expected, command, info, Rights::harness));
    if (m.no_sandbox.empty() && i < m.runs / 2) {
      m.sandbox.push_back(harness_run(expected, command, info, Rights::sandboxed));
      m.bare_sandbox.push_back(bare_run_as_program_user(sandbox_command_line));
    }
  }
  return m;
}

void print_per_case(const std::string& t, const TargetInfo& info, PerCase m) {
  double b = median(m.bare), h = median(m.harness);
  std::printf("%-13s per case: bare spawn%s %.3f ms, harness %.3f ms (median of %d), overhead %+.1f%%\n", t.c_str(),
              m.owned_by_program_user ? " as the program user" : "", b * 1e3, h * 1e3, m.runs, (h / b - 1) * 100);
  if (m.owned_by_program_user)
    std::printf("%-13s per case: programs as root not measured: what %s prepares is the program user's, and the "
                "emulator serves it only to its owner\n",
                t.c_str(), info.session.front().c_str());
  else if (const auto user = program_user())
    std::printf("%-13s per case: programs as root (before) %.3f ms, as the program user %u %.3f ms: %+.3f ms\n",
                t.c_str(), median(m.as_before) * 1e3, static_cast<unsigned>(user->uid), h * 1e3,
                (h - median(m.as_before)) * 1e3);
  else
    std::printf("%-13s per case: not root, so no program user (programs keep this user's rights)\n", t.c_str());
  if (m.no_sandbox.empty()) {
    double s = median(m.sandbox), sb = median(m.bare_sandbox);
    std::printf("%-13s per case: sandboxed %.3f ms (median of %zu), %+.3f ms per case over the default; "
                "a sandbox of its own per case, spawned bare, %.3f ms\n",
                t.c_str(), s * 1e3, m.sandbox.size(), (s - h) * 1e3, sb * 1e3);
  } else {
    std::printf("%-13s sandbox not measured: %s\n", t.c_str(), m.no_sandbox.c_str());
  }
}

// The same case many times over, so that the figure shows the harness's
// parallelism rather than the longest case of one table.
void print_speed_up(const std::string& t, const TargetInfo& info, const std::string& binary, const Case& one,
                    unsigned cores) {
  CaseTable uniform;
  uniform.cases.assign(20 * cores, one);  // run_cases writes the target's line ends itself
  auto timed = [&](unsigned jobs) {
    auto start = Clock::now();
    run_cases(uniform, info, binary, jobs);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  timed(cores);
  double serial = 0, parallel = 0;
  for (int i = 0; i < 3; ++i) serial += timed(1), parallel += timed(cores);
  std::printf("%-13s %zu cases: 1 job %.3f s, %u jobs %.3f s, speed-up %.2fx\n", t.c_str(), uniform.cases.size(),
              serial / 3, cores, parallel / 3, serial / parallel);
}

// One TARGET or TARGET/VARIANT's figures, or why it is not measured.
void bench_target(const SuiteConfig& config, const CaseTable& table, const std::string& t,
                  const std::string& deliverable, int runs, unsigned cores) {
  const auto [target, variant] = parse_build_label(t);
  const TargetInfo& info = config.target(target);
  std::string binary = info.staged_binary(deliverable, variant).string();
  if (!info.missing.empty() || !fs::is_regular_file(binary)) {
    std::printf("%-13s not measured: %s\n", t.c_str(),
                info.missing.empty() ? (binary + " is not staged").c_str() : info.missing.c_str());
    return;
  }
  try {
    run_emulator_session(info, "ensure");
  } catch (const std::exception& e) {
    // Another user's prepared emulator (a prefix made by an earlier run
    // under other rights) is not this run's to use or change.
    std::printf("%-13s not measured: its emulator could not be prepared: %s\n", t.c_str(), e.what());
    return;
  }
  for (const auto& [name, value] : info.environment()) ::setenv(name.c_str(), value.c_str(), 1);  // for bare runs
  const Case* one = nullptr;
  for (const auto& c : table.cases)
    if (c.skip_reason(info.target).empty() && c.stdin_bytes.empty()) one = one ? one : &c;
  Case expected = *one;
  expected.expected_stdout = info.as_written(one->expected_stdout);
  const auto command = info.command(binary, one->args);
  print_per_case(t, info, measure_per_case(info, expected, command, runs));
  print_speed_up(t, info, binary, *one, cores);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"harness-bench: the harness's own cost and its parallel speed-up"};
  fs::path config_file = default_config_path(".");
  std::vector<std::string> targets = {"x86_64", "x86_64/static", "sparc", "win64"};
  std::string deliverable = "argcase1";
  int runs = 200;
  app.add_option("--config", config_file, "the suite's configuration, written by the host configure")
      ->capture_default_str();
  app.add_option("--targets", targets, "TARGET or TARGET/VARIANT (a build variant's binary)")->capture_default_str();
  app.add_option("--deliverable", deliverable)->capture_default_str();
  app.add_option("--runs", runs, "runs of each kind per target")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  flood_figure();
  SuiteConfig config = load_config(config_file);
  std::vector<std::string> target_names;
  for (const auto& t : config.targets) target_names.push_back(t.target);
  CaseTable table = load_case_table(config.case_table(config.deliverable(deliverable)), target_names);
  const unsigned cores = job_count();
  std::printf("deliverable %s, %u cores, %d runs of each kind\n", deliverable.c_str(), cores, runs);
  for (const auto& t : targets) bench_target(config, table, t, deliverable, runs, cores);
  return 0;
}
