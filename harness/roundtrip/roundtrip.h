// The round trip a decompiler is measured by: for each deliverable a target
// builds, C comes from a decompiler run on its binary (or from a directory
// of C a user already has), is compiled with the target's own toolchain and
// the deliverable's build settings (compile.h), and the program made is run
// against the deliverable's case table (verify_dir.h). Each deliverable ends
// as not produced, does not compile, or passes N of M cases; it is
// re-executable when every case that ran passed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compile.h"
#include "decompiler.h"
#include "suite_config.h"
#include "verify_dir.h"

namespace suite {

struct RoundtripOptions {
  std::filesystem::path sources;                // C already written: <dir>/<deliverable>.c
  std::optional<DecompilerCommand> decompiler;  // or this command writes it
  DecompileLimits limits;
  // Whose binaries the decompiler reads: a build variant ("": the primary
  // build). A target without that variant gives its primary build's.
  std::string variant = "stripped";
  std::vector<std::string> deliverables;  // only these (empty: every one)
  std::vector<std::string> skip_labels;   // cases left out, as verify's --skip-label
  unsigned jobs = 0;                      // programs run at once (0: one per core)
  std::filesystem::path work;             // <work>/<target>/ keeps each C file and program
  // Programs made from the C run sandboxed (program_rights.h): no one has
  // read that code. Off only on request (--no-sandbox).
  bool sandbox = true;
};

struct DeliverableRound {
  enum class Result { not_produced, does_not_compile, ran };
  std::string deliverable;
  Result result = Result::not_produced;
  std::string why;                 // not produced, or did not compile: what happened
  std::string log;                 // the decompiler's or the compiler's own words
  std::filesystem::path binary;    // what was decompiled (with --decompiler)
  std::filesystem::path source;    // the C compiled
  std::filesystem::path program;   // the program made
  BinaryVerdict verdict;           // when it ran

  int passed() const { return result == Result::ran ? verdict.outcome.passed : 0; }
  int cases() const { return result == Result::ran ? verdict.outcome.passed + verdict.outcome.failed : 0; }
  bool reexecutable() const { return result == Result::ran && verdict.result == BinaryVerdict::Result::pass; }
};

const char* result_name(DeliverableRound::Result r);

struct TargetRound {
  struct Excluded {
    std::string deliverable;
    std::string why;
  };
  std::string target;
  std::string binaries_from;   // with --decompiler: the directory of the binaries decompiled
  std::string not_run;         // why the whole target was left out (cannot be built here)
  std::vector<DeliverableRound> rounds;
  std::vector<Excluded> excluded;  // deliverables the target builds none of here, or not from one C file

  int reexecutable() const;
  int total() const { return static_cast<int>(rounds.size()); }
};

// Runs the round trip on one target; `progress` receives a line as each
// step of each deliverable ends. Throws DecompilerNotStarted (before any
// program is compiled) when the decompiler cannot be started, and
// std::runtime_error when the target's settings cannot be read.
TargetRound roundtrip_target(const SuiteConfig& config, const std::string& target, const RoundtripOptions& options,
                             const std::function<void(const std::string&)>& progress = {});

}  // namespace suite
