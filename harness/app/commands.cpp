/*
 * Builds the table from which run_command_line makes the subcommands. A row joins a name and help
 * text to an instance of the bind template, which is a plain function pointer until the command
 * line calls it with the new CLI::App. That call allocates the row's args struct, attaches the
 * options to it and returns a closure that holds the struct, so the parse fills what the handler
 * later reads. Only the handler of the subcommand that was given is run.
 */
#include "commands.h"

#include "check_commands.h"
#include "release_command.h"
#include "roundtrip_commands.h"
#include "run_command.h"
#include "run_commands.h"
#include "score_command.h"
#include "session_command.h"
#include "stage_command.h"
#include "truth_command.h"
#include "user_variant_build.h"
#include "verify_command.h"

namespace suite {

// The table is built on the first call and the same vector is returned afterwards.
// run_command_line keeps pointers to its rows, so the rows must stay where they are.
const std::vector<Command>& commands() {
  // For "check", bind makes a BinaryArgs, add_check_options ties the options to it, and the
  // closure calls run_check(config_file, args). Rows that name the same struct, as check, shapes
  // and skip do, still get one object each. ConfigOption::none also keeps the command line from
  // setting the read cache, which run_stage takes from its plans.
  static const std::vector<Command> all = {
      {"stage", "copy a target's built binaries to test/<target> and write its manifest", ConfigOption::none,
       bind<StageArgs, add_stage_options, run_stage>},
      {"check", "run a deliverable's cases and symbol checks on its staged binary", ConfigOption::first,
       bind<BinaryArgs, add_check_options, run_check>},
      {"shapes", "check only the shapes of code a deliverable's build declares, on its staged binary",
       ConfigOption::first, bind<BinaryArgs, add_shapes_options, run_shapes>},
      {"skip", "record a deliverable as skipped on a target, with the reason", ConfigOption::first,
       bind<BinaryArgs, add_skip_options, run_skip>},
      {"verify", "run a deliverable's cases against any binary for a target", ConfigOption::first,
       bind<VerifyArgs, add_verify_options, run_verify>},
      {"run",
       "run a staged program under its target's emulator: run --config FILE [--runner 'WORDS'] TARGET[/VARIANT] "
       "DELIVERABLE [ARGS...]",
       ConfigOption::first, bind<RunArgs, add_run_options, run_program>},
      {"truth",
       "check every ground-truth file of a target against the symbol table, .eh_frame, the disassembly and "
       "llvm-dwarfdump",
       ConfigOption::first, bind<TruthArgs, add_truth_options, run_truth>},
      {"report", "print the deliverable x target table and the closing count", ConfigOption::first,
       bind<ReportArgs, add_report_options, run_report>},
      {"begin-run", "begin a test run in the results directory and print its id (for SUITE_RUN)", ConfigOption::first,
       bind<RunRecordArgs, add_begin_run_options, run_begin_run>},
      {"end-run", "end the test run in the results directory, recording its tests' wall time", ConfigOption::first,
       bind<RunRecordArgs, add_end_run_options, run_end_run>},
      {"shard", "print the numbers of one shard's tests, for ctest -I 0,0,0,<numbers>", ConfigOption::first,
       bind<ShardArgs, add_shard_options, run_shard>},
      {"session", "prepare a target's emulator for many runs (start), or end that (stop); nothing for most targets",
       ConfigOption::last, bind<SessionArgs, add_session_options, run_session>},
      {"compile", "compile and link C for a target with the suite's own toolchain and settings", ConfigOption::first,
       bind<RoundtripArgs, add_compile_options, run_compile>},
      {"roundtrip", "decompile (or take C for) every deliverable of a target, recompile it and run its cases",
       ConfigOption::first, bind<RoundtripArgs, add_roundtrip_options, run_roundtrip>},
      {"build-variant", "build and stage a user's variant, declared in a file outside the tree, and report its shapes",
       ConfigOption::first, bind<BuildVariantArgs, add_build_variant_options, run_build_variant>},
      {"score", "score a tool's function starts and jump tables against the binaries' ground truth",
       ConfigOption::first, bind<ScoreArgs, add_score_options, run_score>},
      {"release", "write the staged corpus as a release directory and archives, or compare it with another release",
       ConfigOption::first, bind<ReleaseArgs, add_release_options, run_release>},
  };
  return all;
}

}  // namespace suite
