// suite-harness: stages binaries, runs case tables against them and reports.
// `./suite` calls it; CTest calls `check` once per (target, deliverable) and
// once per (target, variant, deliverable).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

#include "binary_format.h"
#include "check.h"
#include "commands.h"
#include "emulator_session.h"
#include "report.h"
#include "report_page.h"
#include "stage.h"
#include "suite_config.h"
#include "verify_dir.h"
#include "verify_report.h"

namespace fs = std::filesystem;
using namespace suite;

namespace {

constexpr int kSkipStatus = 77;   // CTest's SKIP_RETURN_CODE for these tests
constexpr int kUsageStatus = 2;   // a command line or setup that cannot be carried out

// Thrown for arguments that the option parser accepts but verify cannot use, such as a path that
// is not a file.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Filled in by the option parser for the verify subcommand. An empty json or junit path means that
// this report is not written.
struct VerifyOptions {
  unsigned jobs = 0;
  bool verbose = false;
  std::vector<std::string> skip_labels;
  fs::path json, junit;
};

// Why binaries for this target cannot have their format checked, or "".
std::string check_format_note(const TargetInfo& info) {
  // An empty answer means the format can be checked. Anything else is printed by run_verify as a
  // note, and the verification goes on.
  if (staged_format(info)) return "";
  return "the format of " + info.target + " binaries is not known (" + (info.stage_dir / "manifest.json").string() +
         " is missing: ./suite build writes it), so it is not checked";
}

// Checks one deliverable, prints the outcome and, when record is set, stores the result. The
// stored word and the exit status both come from outcome.ok(), so a result stored as "pass" goes
// with status 0.
int run_check(const CheckRequest& request, bool record, bool list_passes) {
  CheckOutcome outcome = check_deliverable(request);
  print_outcome(std::cout, request, outcome, list_passes);
  if (record) {
    // The case counts alone would not explain a failure that lies elsewhere, so each other kind of
    // problem adds its own words, as in "12 passed, 0 failed, 0 skipped; call graph wrong".
    std::string summary = std::to_string(outcome.passed) + " passed, " + std::to_string(outcome.failed) +
                          " failed, " + std::to_string(outcome.skipped) + " skipped";
    if (!outcome.symbol_problems.empty()) summary += "; symbols or binary rules wrong";
    if (!outcome.call_problems.empty()) summary += "; call graph wrong";
    if (!outcome.variant_problems.empty()) summary += "; not a proper " + request.variant + " binary";
    if (!outcome.shapes_hold()) summary += "; shapes wrong";
    write_result(request.config, request.target, request.variant, request.deliverable, outcome.ok() ? "pass" : "fail",
                 summary, outcome.shapes);
  }
  return outcome.ok() ? 0 : 1;
}

// Replaces this process with the target's program, so that standard input,
// output, error and the exit status are the program's own. `where` is a
// target, or <target>/<variant> for a build variant's binary.
int exec_program(const fs::path& config_file, const std::string& where, const std::string& deliverable,
                 const std::vector<std::string>& args) {
  SuiteConfig config = load_config(config_file);
  config.deliverable(deliverable);  // an unknown name is refused with the known ones
  // Split at the first slash: "aarch64/clang" gives the target aarch64 and the variant clang.
  // Without a slash find returns npos, so substr takes the whole word and the variant stays empty,
  // which means the primary build.
  std::string target = where.substr(0, where.find('/'));
  std::string variant = where.find('/') == std::string::npos ? "" : where.substr(where.find('/') + 1);
  const TargetInfo& info = config.target(target);
  // Looked up only to refuse an unknown variant before its name becomes part of a path.
  if (!variant.empty()) config.variant(variant);
  fs::path binary = info.staged_binary(deliverable, variant);
  if (!fs::is_regular_file(binary))
    throw std::runtime_error(binary.string() + " is not staged: run ./suite build" +
                             (info.missing.empty() ? "" : " (this target cannot be built here: " + info.missing + ")"));
  // A non-empty answer is the reason these arguments cannot be handed to the program. It is asked
  // for before the emulator is prepared, so a refusal starts nothing.
  if (auto why = info.cannot_pass(binary.string(), args); !why.empty()) throw std::runtime_error(why);
  // A staged binary always has a manifest beside it, so the format is known;
  // a file put there by hand for another CPU is named as such, not started.
  if (FormatCheck format = check_format(binary, info); format.result == FormatCheck::Result::differs)
    throw std::runtime_error(format.message);
  // Must come before execvp, which replaces this process: after it no code of the harness is left
  // to prepare anything.
  run_emulator_session(info, "ensure");
  // Set in this process's own environment, because execvp hands the current one on. The last
  // argument lets the target's value replace one that the caller had set.
  for (const auto& [name, value] : info.environment()) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> argv = info.command(binary.string(), args);
  // execvp needs an array of char pointers closed by a null pointer. The pointers lead into the
  // strings of argv, so argv must stay alive and unchanged until the call.
  std::vector<char*> ptrs;
  for (auto& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  ::execvp(ptrs[0], ptrs.data());
  // execvp returns only when it fails, so reaching this line means the program was not started.
  throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
}

// `verify TARGET DELIVERABLE BINARY` or `verify TARGET DIR`.
int run_verify(const SuiteConfig& config, const std::string& target, const std::vector<std::string>& paths,
               const VerifyOptions& options) {
  const TargetInfo& info = config.target(target);  // an unknown target is refused with the known ones
  if (auto format = check_format_note(info); !format.empty()) std::cerr << "note: " << format << "\n";
  // Both forms fill the same VerifyRun, so the report files and the exit status at the end are
  // made in one way for a single binary and for a directory.
  VerifyRun run;
  run.target = target;
  // The parser lets one or two words through: two are a deliverable and its binary, one is a
  // directory.
  if (paths.size() == 2) {
    const std::string& deliverable = paths[0];
    const fs::path binary = paths[1];
    config.deliverable(deliverable);  // an unknown name is refused with the known ones
    if (!fs::is_regular_file(binary)) throw UsageError(binary.string() + " is not a file");
    BinaryVerdict v = verify_binary(config, target, deliverable, binary, options.jobs, options.skip_labels);
    if (v.result == BinaryVerdict::Result::error)
      std::cout << "ERROR   " << target << "/" << deliverable << ": " << v.error << "\n";
    else
      print_outcome(std::cout, CheckRequest{config, target, deliverable, binary, false, 0, {}, ""}, v.outcome,
                    options.verbose);
    // Moved only after the printing above, which still reads v.
    run.verdicts.push_back(std::move(v));
  } else {
    run.directory = paths[0];
    if (!fs::is_directory(run.directory))
      throw UsageError(paths[0] + " is not a directory (one binary: verify TARGET DELIVERABLE BINARY)");
    DirectoryScan scan = scan_directory(config, target, run.directory);
    // hardware_concurrency may return 0 when the number of cores is not known, hence the lower
    // bound of 1.
    const unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::cout << "verify " << target << " " << run.directory.string() << ": " << scan.binaries.size()
              << " binaries, up to " << jobs << " programs at once\n";
    size_t finished = 0;
    run.verdicts = verify_all(config, target, scan.binaries, jobs, options.skip_labels,
                              [&](const BinaryVerdict& v) {
                                // The number counts the verdicts reported so far, not the binary's
                                // place in the scan. std::endl flushes each line, so progress can
                                // be followed during a long run even through a pipe.
                                std::cout << "[" << ++finished << "/" << scan.binaries.size() << "] "
                                          << verdict_line(v) << std::endl;
                              });
    run.ignored = std::move(scan.ignored);
    run.missing = std::move(scan.missing);
    print_verify_summary(std::cout, config, run, options.verbose);
  }
  // Written whatever the verdicts are, so a run with failures leaves its files too.
  if (!options.json.empty()) write_verify_json(run, options.json);
  if (!options.junit.empty()) write_verify_junit(run, options.junit);
  return verify_exit_status(run);
}

}  // namespace

// The parser stores each option through a reference to a local variable, and the subcommand's
// branch then reads them. check, shapes and report return 0 when all is well and 1 when something
// failed; a recorded skip returns kSkipStatus, and an exception ends in status 2.
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading its input must not kill the harness

  // `run --config FILE TARGET DELIVERABLE [ARGS...]`: every word after the
  // deliverable belongs to the program, "--help" and "--" included, so this
  // form is taken apart by position rather than by the option parser.
  if (argc >= 6 && std::string(argv[1]) == "run" && std::string(argv[2]) == "--config") {
    try {
      // With argc at 6 the range from argv + 6 is empty and the program gets no arguments. A
      // successful call never returns, so only a failure leads on from here.
      return exec_program(argv[3], argv[4], argv[5], std::vector<std::string>(argv + 6, argv + argc));
    } catch (const std::exception& e) {
      std::cerr << "suite-harness: " << e.what() << "\n";
      return 2;
    }
  }
  CLI::App app{"suite-harness: stage, run and check the suite's sample programs"};
  // Exactly one subcommand must be given; none at all is a parse error.
  app.require_subcommand(1);
  fs::path config_file = default_config_path(".");
  // Several subcommands bind their options to these same variables, which works because only one
  // of them is given in a run.
  std::string target, deliverable, reason, variant;
  fs::path junit;
  std::vector<fs::path> plans;
  unsigned jobs = 0;

  auto* stage = app.add_subcommand("stage", "copy a target's built binaries to test/<target> and write its manifest");
  stage->add_option("--plan", plans, "a stage plan written by the target's CMake build (one per build variant)")
      ->required();

  auto* check = app.add_subcommand("check", "run a deliverable's cases and symbol checks on its staged binary");
  auto* shapes = app.add_subcommand("shapes", "check only the shapes of code a deliverable's build declares, on its staged binary");
  auto* skip = app.add_subcommand("skip", "record a deliverable as skipped on a target, with the reason");
  auto* verify = app.add_subcommand("verify", "run a deliverable's cases against any binary for a target");
  // Registered for the help text: a complete run command has already been taken by the branch
  // above.
  app.add_subcommand("run", "run a staged program under its target's emulator: run --config FILE TARGET[/VARIANT] DELIVERABLE [ARGS...]");
  auto* report = app.add_subcommand("report", "print the deliverable x target table and the closing count");
  auto* session = app.add_subcommand(
      "session", "prepare a target's emulator for many runs (start), or end that (stop); nothing for most targets");
  // Kept until after the parsing, when run_roundtrip_commands works out from it whether one of its
  // commands was given.
  auto roundtrip_commands = add_roundtrip_commands(app, config_file);
  std::string verb;
  session->add_option("--target", target)->required();
  // IsMember makes the parser refuse any other verb, so the session branch passes on only these
  // three.
  session->add_option("verb", verb, "start, ensure or stop")->required()->check(CLI::IsMember({"start", "ensure", "stop"}));
  // stage is not in this list: it is given nothing but its plan files.
  for (auto* sub : {check, shapes, skip, verify, report, session})
    sub->add_option("--config", config_file, "the suite's configuration, written by the host configure")
        ->capture_default_str();
  for (auto* sub : {check, shapes, skip}) {
    sub->add_option("--target", target)->required();
    sub->add_option("--deliverable", deliverable)->required();
    sub->add_option("-j,--jobs", jobs, "cases run at once (0: one per core)");
    sub->add_option("--variant", variant, "the build variant (test/variants; default: the primary build)");
  }
  skip->add_option("--reason", reason)->required();
  VerifyOptions verify_options;
  std::vector<std::string> verify_paths;
  verify->add_option("target", target)->required();
  verify->add_option("paths", verify_paths, "DELIVERABLE BINARY (one binary), or DIR (every deliverable in it)")
      ->required()
      ->expected(1, 2);
  verify->add_option("-j,--jobs", verify_options.jobs, "programs run at once in all (0: one per core)");
  verify->add_flag("-v,--verbose", verify_options.verbose, "list passing cases too");
  verify->add_option("--skip-label", verify_options.skip_labels, "leave out the cases with this label (e.g. slow)");
  verify->add_option("--json", verify_options.json, "also write the verdicts as JSON to this file");
  verify->add_option("--junit", verify_options.junit, "also write the verdicts as JUnit XML to this file");
  fs::path html, results_dir, artifacts_dir;
  report->add_option("--junit", junit, "the JUnit file ctest wrote")->required();
  report->add_option("--html", html, "also write the report page here (e.g. build/report/index.html)");
  report->add_option("--results", results_dir, "the results to report (default: the configuration's)");
  report->add_option("--artifacts", artifacts_dir,
                     "where tests keep their pictures, one directory per deliverable (default: artifacts beside "
                     "the configuration)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError. app.exit prints the help or the error and
    // returns 0 for help; every other code of the library becomes kUsageStatus.
    return app.exit(e) == 0 ? 0 : kUsageStatus;
  }
  try {
    // A negative status means that the command was none of these, and the branches below get their
    // turn. Zero or more is the exit status itself.
    if (int status = run_roundtrip_commands(*roundtrip_commands); status >= 0) return status;
    // A subcommand tests true when it was given on the command line. As exactly one is, the order
    // of these branches does not matter.
    if (*stage) {
      int n = 0;
      for (const auto& plan : plans) n += stage_target(plan);
      std::cout << "staged " << n << " binaries\n";
      return 0;
    }
    if (*check) {
      SuiteConfig config = load_config(config_file);
      if (!variant.empty()) config.variant(variant);  // an unknown variant is refused with the known ones
      CheckRequest request{config, target, deliverable, config.target(target).staged_binary(deliverable, variant),
                           true, jobs, {}, variant};
      // Records the result for the report and leaves the passing cases out of the output.
      return run_check(request, true, false);
    }
    if (*shapes) {
      SuiteConfig config = load_config(config_file);
      if (!variant.empty()) config.variant(variant);
      CheckRequest request{config, target, deliverable, config.target(target).staged_binary(deliverable, variant),
                           true, jobs, {}, variant};
      auto results = check_declared_shapes(request);
      std::string where = target + "/" + (variant.empty() ? "" : variant + "/") + deliverable;
      print_shapes(std::cout, where, results);
      // Only a verdict of fails counts against the binary. Any other status leaves ok true, and so
      // does an empty list, for which none_of holds.
      bool ok = std::none_of(results.begin(), results.end(),
                             [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
      std::cout << where << ": " << results.size() << " shapes declared, "
                << (ok ? "all as declared" : "some WRONG") << "\n";
      return ok ? 0 : 1;
    }
    if (*skip) {
      std::cout << target << "/" << (variant.empty() ? "" : variant + "/") << deliverable << ": skipped: " << reason
                << "\n";
      // Written before the return so that the report can give the reason. A configuration that
      // cannot be loaded throws here and ends in status 2, not as a skip.
      write_result(load_config(config_file), target, variant, deliverable, "skipped", reason);
      return kSkipStatus;
    }
    if (*verify) {
      SuiteConfig config = load_config(config_file);
      // Done once, before the first binary, so that all the runs of this verification find the
      // session in place.
      run_emulator_session(config.target(target), "ensure");  // an unknown target is refused with the known ones
      return run_verify(config, target, verify_paths, verify_options);
    }
    if (*session) {
      run_emulator_session(load_config(config_file).target(target), verb);
      return 0;
    }
    if (*report) {
      SuiteConfig config = load_config(config_file);
      // Changes only this local copy, and does so before print_report, so the table and the page
      // are both made with the given directory.
      if (!results_dir.empty()) config.results_dir = results_dir;
      TestCounts counts = print_report(std::cout, config, junit);
      if (!html.empty()) {
        // For a configuration at build/host/suite.json this gives build/host/artifacts.
        if (artifacts_dir.empty()) artifacts_dir = config.file.parent_path() / "artifacts";
        write_report_page(ReportPageInputs{config, counts, artifacts_dir}, html);
        std::cout << "report page: " << html.string() << "\n";
      }
      // Decided after the page is written, so a report with failures still has its page.
      return counts.failed == 0 ? 0 : 1;
    }
  } catch (const UsageError& e) {
    // This handler must stand before the one for std::exception, from which UsageError derives
    // through runtime_error; in the other order it would never be reached.
    std::cerr << "suite-harness: " << e.what() << "\n";
    return kUsageStatus;
  } catch (const std::exception& e) {
    std::cerr << "suite-harness: " << e.what() << "\n";
    return 2;
  }
  return 2;
}
