// Measures what the harness costs on top of running the programs themselves:
//  1. per case: bare posix_spawn + waitpid (output to /dev/null) against the
//     harness's spawn, capture and judgement of the same command;
//  2. the speed-up of running many cases on every core against one.
// Prints figures; it asserts nothing, so a busy machine cannot make it flake.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "case_runner.h"
#include "suite_config.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace suite;
using Clock = std::chrono::steady_clock;

namespace {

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

double harness_run(const Case& c, const std::vector<std::string>& argv) {
  auto start = Clock::now();
  SpawnRequest request;
  request.argv = argv;
  CaseResult r = judge(c, spawn_and_wait(request));
  if (r.verdict != CaseResult::Verdict::pass) {
    std::cerr << "case failed during the benchmark: " << r.detail << "\n";
    std::exit(2);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"harness-bench: the harness's own cost and its parallel speed-up"};
  fs::path config_file = default_config_path(".");
  std::vector<std::string> targets = {"x86_64", "sparc"};
  std::string deliverable = "argcase1";
  int runs = 200;
  app.add_option("--config", config_file, "the suite's configuration, written by the host configure")
      ->capture_default_str();
  app.add_option("--targets", targets)->capture_default_str();
  app.add_option("--deliverable", deliverable)->capture_default_str();
  app.add_option("--runs", runs, "runs of each kind per target")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  SuiteConfig config = load_config(config_file);
  std::vector<std::string> target_names;
  for (const auto& t : config.targets) target_names.push_back(t.target);
  CaseTable table = load_case_table(config.case_table(config.deliverable(deliverable)), target_names);
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("deliverable %s, %u cores, %d runs of each kind\n", deliverable.c_str(), cores, runs);
  for (const auto& t : targets) {
    const TargetInfo& info = config.target(t);
    std::string binary = (info.stage_dir / deliverable).string();
    const Case* one = nullptr;
    for (const auto& c : table.cases)
      if (c.skip_reason(t).empty() && c.stdin_bytes.empty()) one = one ? one : &c;
    auto command = info.command(binary, one->args);
    std::vector<double> bare, harness;
    for (int i = 0; i < 5; ++i) bare_run(command), harness_run(*one, command);  // warm the caches
    for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits both alike
      bare.push_back(bare_run(command));
      harness.push_back(harness_run(*one, command));
    }
    double b = median(bare), h = median(harness);
    std::printf("%-8s per case: bare spawn %.3f ms, harness %.3f ms (median), overhead %+.1f%%\n", t.c_str(),
                b * 1e3, h * 1e3, (h / b - 1) * 100);

    // The same case many times over, so that the figure shows the harness's
    // parallelism rather than the longest case of one table.
    CaseTable uniform;
    uniform.cases.assign(20 * cores, *one);
    auto timed = [&](unsigned jobs) {
      auto start = Clock::now();
      run_cases(uniform, info, binary, jobs);
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    timed(cores);
    double serial = 0, parallel = 0;
    for (int i = 0; i < 3; ++i) serial += timed(1), parallel += timed(cores);
    std::printf("%-8s %zu cases: 1 job %.3f s, %u jobs %.3f s, speed-up %.2fx\n", t.c_str(), uniform.cases.size(),
                serial / 3, cores, parallel / 3, serial / parallel);
  }
  return 0;
}
