// One target as the suite declares it (its preset in CMakePresets.json), as
// the host build passes it to the harness in build/host/suite.json: how to
// inspect and run its binaries, and where they are staged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace suite {

struct TargetInfo {
  std::string target;
  std::string triple;
  std::string isa;  // its instruction-set family where it declares one (SUITE_ISA); "": its triple's
  std::vector<std::string> emulator;  // empty for the native target
  // The emulator's own program among those words, whose version a run
  // records: the first word, or the one after a prefix it runs under
  // (SUITE_EMULATOR_PREFIX: win64's setarch). Empty for the native target.
  std::string emulator_program;
  std::string sysroot;  // the C library root its emulator is given (SUITE_SYSROOT); "": none
  std::map<std::string, std::string> emulator_env;  // settings the emulator needs (wine: its prefix)
  // The settings its program's dynamic loader needs in the program's
  // environment to take the sysroot's libraries before the copies of that
  // architecture's own packages (LD_LIBRARY_PATH: the sysroot's lib, then
  // SUITE_LIBRARY_DIR); empty where it declares no library directory. The
  // declared emulator's words already pass them (-E); a runner that names
  // {sysroot} is given them in its environment.
  std::map<std::string, std::string> loader_env;
  std::string nm;
  std::string objdump;
  std::filesystem::path stage_dir;  // test/<target>
  std::filesystem::path build_dir;  // build/<target>
  std::string exe_suffix;           // of its program files: "" or ".exe"
  std::string newline = "lf";       // how its C library ends a line of text output: "lf" or "crlf"
  // The longest command line its programs can be given, in characters with
  // the terminating null, where the platform passes one line rather than an
  // argument vector (0: no such limit).
  std::size_t max_command_line = 0;
  std::vector<std::string> runtime_libraries;  // what a sample needs when its table names nothing
  std::vector<std::string> session;  // helper run with start, ensure or stop; empty: none
  // The emulator's own processes (its server and services, by name) that a
  // run may start: the harness's, not the program's, so never counted or
  // killed as processes the program left behind.
  std::vector<std::string> emulator_processes;
  // The labels of the cases that a test run's checks run here only in a full
  // run (./suite test --all): its emulator takes minutes over each of them.
  std::vector<std::string> full_run_labels;
  // The build variants it declares for full builds only, which this build,
  // a quick one, has left out (empty in a full build): only ./suite build
  // --all makes them, and only then are they checked.
  std::vector<std::string> full_build_variants;
  // Why its programs cannot be run here at all (SUITE_NOT_RUN), or empty:
  // its binaries are still staged and read, and each case is skipped with it.
  std::string not_run;
  std::string missing;               // why it cannot be built here, or empty
  std::vector<std::string> packages;
  std::vector<std::string> variants;  // the build variants it has, staged at stage_dir/<variant>

  // Where the binaries of `variant` are staged ("": the primary build's).
  std::filesystem::path stage_dir_of(const std::string& variant) const {
    return variant.empty() ? stage_dir : stage_dir / variant;
  }

  // test/<target>/<deliverable> with the target's program suffix, or
  // test/<target>/<variant>/<deliverable> for a build variant.
  std::filesystem::path staged_binary(const std::string& deliverable, const std::string& variant = "") const;

  // The command that runs `binary` with `args` on this target.
  std::vector<std::string> command(const std::string& binary, const std::vector<std::string>& args) const;

  // The variables a run needs: the emulator's settings, then `extra` (a
  // case's own) added or replacing.
  std::map<std::string, std::string> environment(const std::map<std::string, std::string>& extra = {}) const;

  // Why `binary` cannot be given `args` on this target (its command line
  // would pass the limit), or "" when it can.
  std::string cannot_pass(const std::string& binary, const std::vector<std::string>& args) const;

  // Text as the target's C library writes it to a text stream: with "crlf",
  // every "\n" becomes "\r\n".
  std::string as_written(const std::string& text) const;
};

}  // namespace suite
