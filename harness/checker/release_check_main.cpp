// check: the release's checker, a static program that needs nothing of the
// build. It checks the release it sits in against SHA256SUMS and
// release.json first, always; then runs `verify` and `score` as
// `./suite verify` and `./suite score` do, with their options, on the
// release's configuration (release.json's "config"). `check` alone, or
// `check integrity`, checks only.
// The same program serves as its own supervisor (supervisor.h) when started
// with kServeRuns first, so the release carries one program, not two.
#include <csignal>
#include <iostream>
#include <set>

#include <CLI/CLI.hpp>

#include "bare_root.h"
#include "exit_status.h"
#include "integrity.h"
#include "job_count.h"
#include "open_files_limit.h"
#include "release_location.h"
#include "score_command.h"
#include "supervisor_entry.h"
#include "supervisor_program.h"
#include "verify_command.h"

namespace {

namespace fs = std::filesystem;

// The first word that makes the program a supervisor; never a command.
constexpr char kServeRuns[] = "--serve-runs-as-supervisor";

int run(int argc, char** argv) {
  const fs::path release = suite::running_program(argv[0]).parent_path();
  CLI::App app{"check: checks this release against its SHA256SUMS and release.json, then verifies or scores "
               "its corpus as ./suite verify and ./suite score do"};
  app.require_subcommand(0, 1);
  app.add_subcommand("integrity", "only check the release against SHA256SUMS and release.json (as check alone)");
  suite::VerifyArgs verify_args;
  CLI::App* verify = app.add_subcommand("verify", "run a target's cases, as ./suite verify (after the check)");
  suite::add_verify_options(*verify, verify_args);
  suite::ScoreArgs score_args;
  CLI::App* score = app.add_subcommand("score", "score a tool's answers against the truth files, as ./suite score");
  suite::add_score_options(*score, score_args);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : suite::kUsageStatus;
  }

  nlohmann::json index;
  std::vector<std::string> problems;
  try {
    index = suite::read_release_index(release);
  } catch (const std::exception& e) {
    problems.push_back(std::string("missing: ") + suite::kIndexFile + " (" + e.what() + ")");
  }
  for (const auto& line : suite::integrity_problems(release, index)) problems.push_back(line);
  for (const auto& line : problems) std::cout << line << "\n";
  if (!problems.empty()) {
    std::cerr << "check: the release at " << release.string() << " is not as it was made (" << problems.size()
              << (problems.size() == 1 ? " fault" : " faults") << " above): nothing was run\n";
    return suite::kIntegrityStatus;
  }
  const std::string name = index.value("name", release.filename().string());
  if (!*verify && !*score) {
    std::cout << "check: " << name << " is whole: every file as " << suite::kChecksumsFile << " lists it, every count as "
              << suite::kIndexFile << " gives it\n";
    return 0;
  }
  try {
    for (const auto& note : suite::fit_process_to_machine(release)) std::cerr << "note: " << note << "\n";
    const fs::path config_file = release / suite::kIndexFile;
    if (*score) return suite::run_score(config_file, score_args);
    suite::SuiteConfig config = suite::load_config(config_file);
    std::set<std::string> config_not_run;  // declared not run by the release itself: verify skips their cases
    for (const auto& t : config.targets)
      if (!t.not_run.empty()) config_not_run.insert(t.target);
    const auto notes = suite::fit_config_to_machine(config, verify_args.target, !verify_args.runner.line.empty());
    for (const auto& note : notes) std::cerr << "note: " << note << "\n";
    // A target whose emulator this machine lacks (win64's wine) is skipped
    // whole: reading its binaries takes that platform's tools too.
    if (const auto& t = config.target(verify_args.target); !t.not_run.empty() && config_not_run.count(t.target) == 0) {
      std::cout << "skipped " << t.target << ": " << t.not_run << "\n";
      return 0;
    }
    return suite::run_verify(std::move(config), verify_args);
  } catch (const std::exception& e) {
    std::cerr << "check: " << e.what() << "\n";
    return suite::kUsageStatus;
  }
}

}  // namespace

// The checker is its own supervisor (started again with kServeRuns), so it
// takes no suite-supervisor's path from the build: main sets the words.
std::vector<std::string> suite::default_supervisor_words() { return {}; }

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == kServeRuns) {
    argv[1] = argv[0];
    return suite::supervisor_main(argc - 1, argv + 1);
  }
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input must not kill the checker
  suite::set_supervisor_words({suite::running_program(argv[0]).string(), kServeRuns});
  if (const auto line = suite::raise_open_files_limit(suite::job_count()); !line.empty()) std::cerr << line << "\n";
  return run(argc, argv);
}
