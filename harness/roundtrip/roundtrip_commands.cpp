/*
 * Registers the options of the two subcommands and carries each of them out. The add_ functions
 * only tell the parser which RoundtripArgs field receives which word; after parsing, the run_
 * functions load the configuration, turn those fields into compile settings or RoundtripOptions,
 * and hand over to the code that does the work. A round trip gathers its targets' results in one
 * vector, which then feeds the text report, the optional JSON file and the exit status.
 */
#include "roundtrip_commands.h"

#include <chrono>
#include <iostream>

#include "compile.h"
#include "exit_status.h"
#include "temp_dir.h"
#include "roundtrip.h"
#include "roundtrip_report.h"
#include "suite_config.h"

namespace suite {
namespace fs = std::filesystem;

int run_compile(const fs::path& config_file, const RoundtripArgs& c) {
  SuiteConfig config = load_config(config_file);
  const TargetInfo& info = config.target(c.target);
  CompileSettings settings = compile_settings(config, c.target, c.like);
  TempDir objects("suite-compile");
  // The path can differ from the one given with -o: for win64, `-o good` makes good.exe. The
  // messages below therefore name this path and explain the added suffix.
  const fs::path program = program_path(info, c.out);
  CompileRun run = compile_program(settings, {c.sources, program, objects.path(), false});
  if (!run.ok) {
    std::cerr << "suite-harness: " << run.failed_step << " failed for " << c.target << ": the compiler ended with "
              << run.ending << "\n  command: " << run.command << "\n";
    return 1;
  }
  std::cout << "wrote " << program.string() << " (" << c.target << ", "
            << (c.like.empty() ? "the target's own settings" : "the settings of " + c.like) << ")";
  if (program != c.out) std::cout << "; " << c.target << " programs end in " << info.exe_suffix;
  std::cout << "\n";
  return 0;
}

int run_roundtrip(const fs::path& config_file, const RoundtripArgs& c) {
  SuiteConfig config = load_config(config_file);
  RoundtripOptions options = c.options;
  options.sandbox = !c.no_sandbox;
  // The empty name stands for the primary build, so --primary overrides --variant as well as its
  // default, and no variant is looked up for it.
  if (c.primary) options.variant = "";
  else if (!options.variant.empty()) config.variant(options.variant);  // an unknown one is refused with the known
  if (!c.decompiler_line.empty()) {
    try {
      options.decompiler = parse_decompiler_command(c.decompiler_line);
    } catch (const std::invalid_argument& e) {
      std::cerr << "suite-harness: " << e.what() << "\n";
      return kUsageStatus;
    }
    // Fractions of a second survive down to the millisecond: 0.5 becomes 500 ms, and 0.0005 is cut
    // to 0.
    options.limits.timeout = std::chrono::milliseconds(static_cast<long long>(c.decompiler_timeout * 1000));
  } else if (options.sources.empty()) {
    std::cerr << "suite-harness: roundtrip needs its C: --sources DIR, or --decompiler 'WORDS... {binary} {output}'\n";
    return kUsageStatus;
  } else if (!fs::is_directory(options.sources)) {
    std::cerr << "suite-harness: " << options.sources.string() << " is not a directory\n";
    return kUsageStatus;
  }
  if (options.work.empty()) options.work = config.root / "build" / "roundtrip";
  std::vector<std::string> targets = c.target == "all" ? config.target_names() : std::vector{c.target};
  // Called only for its exception, and for the whole list first, so that a misspelled name ends
  // the command before work on a target begins.
  for (const auto& t : targets) config.target(t);  // an unknown target is refused with the known ones

  const auto started = std::chrono::steady_clock::now();
  std::vector<TargetRound> rounds;
  try {
    for (const auto& t : targets) {
      std::cout << "roundtrip " << t << ": "
                << (options.decompiler ? "decompiling, compiling and verifying" : "compiling and verifying")
                << " (work in " << (options.work / t).string() << ")" << std::endl;
      rounds.push_back(roundtrip_target(config, t, options, [](const std::string& line) {
        std::cout << "  " << line << std::endl;
      }));
    }
  } catch (const DecompilerNotStarted& e) {
    std::cerr << "suite-harness: " << e.what() << "\n";
    return kUsageStatus;
  }
  print_roundtrip(std::cout, rounds);
  std::cout << "took " << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
            << " s\n";
  if (!c.json.empty()) {
    write_roundtrip_json(rounds, options, c.json);
    std::cout << "details: " << c.json.string() << "\n";
  }
  // Computed last, so a round trip with failing deliverables still leaves its report and JSON
  // behind.
  return roundtrip_exit_status(rounds);
}

void add_compile_options(CLI::App& sub, RoundtripArgs& c) {
  sub.add_option("target", c.target)->required();
  // The parser itself refuses a path that is not an existing file, so run_compile is not reached
  // with one.
  sub.add_option("sources", c.sources, "the C files")->required()->check(CLI::ExistingFile);
  sub.add_option("-o", c.out, "the program to write")->required();
  sub.add_option("--like", c.like, "take the settings of this deliverable's build (e.g. argcase2)");
}

void add_roundtrip_options(CLI::App& sub, RoundtripArgs& c) {
  sub.add_option("target,--target", c.target, "a target, or all")->required();
  auto* sources = sub.add_option("--sources", c.options.sources, "C already written: DIR/<deliverable>.c");
  auto* decompiler = sub.add_option(
      "--decompiler", c.decompiler_line,
      "a command that writes C for a binary: WORDS... {binary} {output} (without {output}: what it prints)");
  // With both options refused together by the parser, run_roundtrip only has to handle the case
  // where neither is given.
  sources->excludes(decompiler);
  decompiler->excludes(sources);
  // Without this option the field keeps the value RoundtripOptions gives it, which is where the
  // default named in the help comes from.
  sub.add_option("--variant", c.options.variant, "the build variant whose binaries are decompiled (default: stripped)");
  sub.add_flag("--primary", c.primary, "decompile the primary build's binaries instead");
  sub.add_option("--deliverable", c.options.deliverables, "only this deliverable (may be repeated)");
  sub.add_option("--skip-label", c.options.skip_labels, "leave out the cases with this label (e.g. slow)");
  sub.add_option("-j,--jobs", c.options.jobs, "programs run at once (0: one per core)");
  sub.add_option("--decompiler-timeout", c.decompiler_timeout, "seconds each decompiler run may take")
      ->capture_default_str();
  sub.add_option("--work", c.options.work,
                 "where each target's C and programs are kept (default: build/roundtrip/<target>)");
  sub.add_option("--json", c.json, "also write every detail as JSON to this file");
  sub.add_flag("--no-sandbox", c.no_sandbox,
               "run the programs made from the C without the sandbox (as the program user when root)");
}

}  // namespace suite
