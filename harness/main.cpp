// suite-harness: stages binaries, runs case tables against them and reports.
// `./suite` calls it; CTest calls `check` once per (target, deliverable).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "check.h"
#include "emulator_session.h"
#include "report.h"
#include "stage.h"
#include "suite_config.h"

namespace fs = std::filesystem;
using namespace suite;

namespace {

constexpr int kSkipStatus = 77;  // CTest's SKIP_RETURN_CODE for these tests

int run_check(const CheckRequest& request, bool record, bool list_passes) {
  CheckOutcome outcome = check_deliverable(request);
  print_outcome(std::cout, request, outcome, list_passes);
  if (record) {
    std::string summary = std::to_string(outcome.passed) + " passed, " + std::to_string(outcome.failed) +
                          " failed, " + std::to_string(outcome.skipped) + " skipped";
    if (!outcome.symbol_problems.empty()) summary += "; symbols or binary rules wrong";
    if (!outcome.call_problems.empty()) summary += "; call graph wrong";
    if (!outcome.shapes_hold()) summary += "; shapes wrong";
    write_result(request.config, request.target, request.deliverable, outcome.ok() ? "pass" : "fail", summary);
  }
  return outcome.ok() ? 0 : 1;
}

// Replaces this process with the target's program, so that standard input,
// output, error and the exit status are the program's own.
int exec_program(const fs::path& config_file, const std::string& target, const std::string& deliverable,
                 const std::vector<std::string>& args) {
  SuiteConfig config = load_config(config_file);
  config.deliverable(deliverable);  // an unknown name is refused with the known ones
  const TargetInfo& info = config.target(target);
  fs::path binary = info.staged_binary(deliverable);
  if (!fs::is_regular_file(binary))
    throw std::runtime_error(binary.string() + " is not staged: run ./suite build" +
                             (info.missing.empty() ? "" : " (this target cannot be built here: " + info.missing + ")"));
  if (auto why = info.cannot_pass(binary.string(), args); !why.empty()) throw std::runtime_error(why);
  run_emulator_session(info, "ensure");
  for (const auto& [name, value] : info.environment()) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> argv = info.command(binary.string(), args);
  std::vector<char*> ptrs;
  for (auto& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  ::execvp(ptrs[0], ptrs.data());
  throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input must not kill the harness

  // `run --config FILE TARGET DELIVERABLE [ARGS...]`: every word after the
  // deliverable belongs to the program, "--help" and "--" included, so this
  // form is taken apart by position rather than by the option parser.
  if (argc >= 6 && std::string(argv[1]) == "run" && std::string(argv[2]) == "--config") {
    try {
      return exec_program(argv[3], argv[4], argv[5], std::vector<std::string>(argv + 6, argv + argc));
    } catch (const std::exception& e) {
      std::cerr << "suite-harness: " << e.what() << "\n";
      return 2;
    }
  }
  CLI::App app{"suite-harness: stage, run and check the suite's sample programs"};
  app.require_subcommand(1);
  fs::path config_file = default_config_path(".");
  std::string target, deliverable, reason;
  fs::path binary, plan, junit;
  unsigned jobs = 0;
  bool verbose = false;

  auto* stage = app.add_subcommand("stage", "copy a target's built binaries to test/<target> and write its manifest");
  stage->add_option("--plan", plan, "stage-plan.json written by the target's CMake build")->required();

  auto* check = app.add_subcommand("check", "run a deliverable's cases and symbol checks on its staged binary");
  auto* shapes = app.add_subcommand("shapes", "check only the shapes of code a deliverable's build declares, on its staged binary");
  auto* skip = app.add_subcommand("skip", "record a deliverable as skipped on a target, with the reason");
  auto* verify = app.add_subcommand("verify", "run a deliverable's cases against any binary for a target");
  app.add_subcommand("run", "run a staged program under its target's emulator: run --config FILE TARGET DELIVERABLE [ARGS...]");
  auto* report = app.add_subcommand("report", "print the deliverable x target table and the closing count");
  auto* session = app.add_subcommand(
      "session", "prepare a target's emulator for many runs (start), or end that (stop); nothing for most targets");
  std::string verb;
  session->add_option("--target", target)->required();
  session->add_option("verb", verb, "start, ensure or stop")->required()->check(CLI::IsMember({"start", "ensure", "stop"}));
  for (auto* sub : {check, shapes, skip, verify, report, session})
    sub->add_option("--config", config_file, "the suite's configuration, written by the host configure")
        ->capture_default_str();
  for (auto* sub : {check, shapes, skip}) {
    sub->add_option("--target", target)->required();
    sub->add_option("--deliverable", deliverable)->required();
    sub->add_option("-j,--jobs", jobs, "cases run at once (0: one per core)");
  }
  skip->add_option("--reason", reason)->required();
  verify->add_option("target", target)->required();
  verify->add_option("deliverable", deliverable)->required();
  verify->add_option("binary", binary)->required()->check(CLI::ExistingFile);
  verify->add_option("-j,--jobs", jobs, "cases run at once (0: one per core)");
  verify->add_flag("-v,--verbose", verbose, "list passing cases too");
  std::vector<std::string> skip_labels;
  verify->add_option("--skip-label", skip_labels, "leave out the cases with this label (e.g. slow)");
  report->add_option("--junit", junit, "the JUnit file ctest wrote")->required();

  CLI11_PARSE(app, argc, argv);
  try {
    if (*stage) {
      int n = stage_target(plan);
      std::cout << "staged " << n << " binaries\n";
      return 0;
    }
    if (*check) {
      SuiteConfig config = load_config(config_file);
      CheckRequest request{config, target, deliverable, config.target(target).staged_binary(deliverable), true, jobs};
      return run_check(request, true, false);
    }
    if (*shapes) {
      SuiteConfig config = load_config(config_file);
      CheckRequest request{config, target, deliverable, config.target(target).stage_dir / deliverable};
      auto results = check_declared_shapes(request);
      print_shapes(std::cout, target + "/" + deliverable, results);
      bool ok = std::none_of(results.begin(), results.end(),
                             [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
      std::cout << target << "/" << deliverable << ": " << results.size() << " shapes declared, "
                << (ok ? "all as declared" : "some WRONG") << "\n";
      return ok ? 0 : 1;
    }
    if (*skip) {
      std::cout << target << "/" << deliverable << ": skipped: " << reason << "\n";
      write_result(load_config(config_file), target, deliverable, "skipped", reason);
      return kSkipStatus;
    }
    if (*verify) {
      SuiteConfig config = load_config(config_file);
      run_emulator_session(config.target(target), "ensure");  // an unknown target is refused with the known ones
      CheckRequest request{config, target, deliverable, binary, false, jobs, skip_labels};
      return run_check(request, false, verbose);
    }
    if (*session) {
      run_emulator_session(load_config(config_file).target(target), verb);
      return 0;
    }
    if (*report) {
      TestCounts counts = print_report(std::cout, load_config(config_file), junit);
      return counts.failed == 0 ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "suite-harness: " << e.what() << "\n";
    return 2;
  }
  return 2;
}
