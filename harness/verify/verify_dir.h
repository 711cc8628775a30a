// `verify` for users who rebuild or translate every binary of a target: the
// files of one directory, each taken for the deliverable it is named after,
// checked against that deliverable's cases, several binaries at once.
// Also the single-binary form, so that both report the same way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "expectations.h"
#include "suite_config.h"

namespace suite {

// What the target's programs end their names with ("" on every ELF target):
// TargetInfo's `extension` where the target declares one, else nothing.
std::string program_extension(const TargetInfo& target);

// What a directory holds, sorted by name: the files taken as deliverables,
// the entries that are not (each with why), and the deliverables of the
// target that have no file there. A deliverable that the target does not
// build is never missing.
struct DirectoryScan {
  struct Found {
    std::string deliverable;
    std::filesystem::path binary;
    const Variant* variant = nullptr;  // a staged build variant's binary (nullptr: any other)
  };
  struct Ignored {
    std::string name;
    std::string why;
  };
  std::vector<Found> binaries;
  std::vector<Ignored> ignored;
  std::vector<std::string> missing;
};

// Throws when `dir` is not a readable directory.
DirectoryScan scan_directory(const SuiteConfig& config, const TargetInfo& target, const std::filesystem::path& dir);

// The target's staged corpus, each build as its manifest lists it: the
// primary build (`variant` ""), one build variant, or "all" of them. An
// entry whose deliverable this suite does not declare, or whose cases do not
// apply on the target, is ignored (with why); one whose file is gone is
// missing. A variant the target does not build is a UsageError.
DirectoryScan scan_staged(const SuiteConfig& config, const TargetInfo& target, const std::string& variant);

// The verdict on one binary: pass (every case that ran passed), fail (a case
// failed), or error (its cases could not be run: a binary for another CPU,
// an unreadable file, a broken case table; `error` says which).
struct BinaryVerdict {
  enum class Result { pass, fail, error };
  std::string target;
  std::string variant;  // of a staged build variant's binary; "" otherwise
  std::string deliverable;
  std::filesystem::path binary;  // as given
  Result result = Result::error;
  std::string error;
  CheckOutcome outcome;  // the cases, when they ran

  BinaryVerdict() = default;
  BinaryVerdict(BinaryVerdict&&) = default;
  BinaryVerdict& operator=(BinaryVerdict&&) = default;
  // The outcome's results point into its own case table: never copied.
  BinaryVerdict(const BinaryVerdict&) = delete;
  BinaryVerdict& operator=(const BinaryVerdict&) = delete;
};

// "pass", "fail", "error": as verify's JSON spells them.
const char* result_name(BinaryVerdict::Result r);
// The verdict a spelling names, or nothing when it names none.
std::optional<BinaryVerdict::Result> parse_result_name(std::string_view name);

// Checks the binary's format against the target, then runs its cases on
// `jobs` threads (0: one per core); `table` is the deliverable's case table
// where the caller has loaded it. A staged variant's binary leaves out what
// the variant leaves out; `expectations` (nullptr: none) says what the user
// expects of its cases. Never throws for a fault of the binary.
BinaryVerdict verify_binary(const SuiteConfig& config, const TargetInfo& target, const Deliverable& deliverable,
                            const std::filesystem::path& binary, unsigned jobs,
                            const std::vector<std::string>& skip_labels, std::optional<CaseTable> table = std::nullopt,
                            const Variant* variant = nullptr, const Expectations* expectations = nullptr);

// Verifies every binary with about `jobs` processes running in all (0: one
// per core): several binaries at once, each running its cases on its share.
// `done` is called (from the worker, under a lock) as each binary finishes,
// for progress. Verdicts come back in the order of `found`.
std::vector<BinaryVerdict> verify_all(const SuiteConfig& config, const TargetInfo& target,
                                      const std::vector<DirectoryScan::Found>& found, unsigned jobs,
                                      const std::vector<std::string>& skip_labels,
                                      const std::function<void(const BinaryVerdict&)>& done = {},
                                      const Expectations* expectations = nullptr);

}  // namespace suite
