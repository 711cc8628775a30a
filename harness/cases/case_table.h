// The expected behaviour of one source, shared by every build of it on every
// target: test/cases/<name>.json. Each case gives the argument words (or just
// their count), the bytes on standard input, the exact bytes expected on
// standard output (in the table, or in a file beside it) and the exit status
// (or null where none is fixed). The loader expands the table's shorthand
// (repeated text, defaults, named reasons) so that a Case holds plain bytes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"

namespace suite {

struct Case {
  std::string name;
  std::vector<std::string> args;  // the words after the program name
  std::string stdin_bytes;
  std::string expected_stdout;
  std::optional<int> expected_status;  // nullopt: the program fixes none
  std::vector<std::string> labels;     // e.g. "slow"
  std::string skip;                    // non-empty: never run, and why
  std::map<std::string, std::string> not_on;  // target -> why the case is not run there
  int timeout_seconds = 20;
  std::map<std::string, std::string> env;
  // A path made fresh for the run; "{fixture}" in args and stat_path names it.
  std::optional<FixtureRecipe> fixture;
  // Non-empty: the expected output is this text with every {field} filled
  // in from the harness's own stat of stat_path, taken just before the run
  // (no stat_path: no query, so -1 and zeros); see stat_report.h.
  std::string stdout_template;
  std::optional<std::string> stat_path;

  // Why this case is not run on `target`, or empty when it is.
  std::string skip_reason(const std::string& target) const;
};

// What the binary's symbol table must show for one name.
struct SymbolExpectation {
  std::string name;
  std::string linkage;               // "external" or "internal"
  std::string kind;                  // "function" or "object"
  std::optional<unsigned long> size; // bytes, where fixed
  std::string section;               // e.g. ".data", where fixed
  // Targets whose ABI places the symbol in a section of another name (the
  // 32-bit PowerPC small-data section, for one), and why.
  std::map<std::string, std::string> target_sections;
  std::string target_sections_reason;

  // The section expected on `target`, or empty where none is fixed.
  std::string section_on(const std::string& target) const;
};

// What a binary must show beyond its symbols, for some builds of the source
// (or all of them): library functions it must and must not import, whether
// it is position-independent, and names that must sit at distinct addresses.
struct BinaryRule {
  std::vector<std::string> deliverables;  // empty: every build of the source
  std::vector<std::string> imports;
  std::vector<std::string> not_imports;
  // Targets whose C library gives the imports other names (or whose
  // platform offers the same facts by other calls), with their own list,
  // and why.
  std::map<std::string, std::vector<std::string>> target_imports;
  std::string target_imports_reason;
  std::optional<bool> pie;
  std::vector<std::string> distinct_addresses;

  // The imports required on `target`.
  const std::vector<std::string>& imports_on(const std::string& target) const;
};

struct CaseTable {
  std::filesystem::path path;
  std::string source;
  std::vector<Case> cases;
  std::vector<SymbolExpectation> symbols;
  std::vector<BinaryRule> binaries;
  // The shared libraries each binary may need, exactly. Empty: the table
  // names none, so the target's C runtime libraries alone (libc.so.6, or
  // KERNEL32.dll and msvcrt.dll).
  std::vector<std::string> needed;
  // Function -> the functions it must call directly, in every build.
  std::map<std::string, std::vector<std::string>> calls;
};

// Throws std::runtime_error naming the file and the case on any malformed
// entry: a table that is wrong must stop the run, not pass quietly. Files the
// table refers to (an expected output, the shared reasons) are read relative
// to the table's own directory. `targets` names every target the suite knows:
// a case may leave out only these, so that a misspelt name stops the run
// instead of leaving the case running where it should not.
CaseTable load_case_table(const std::filesystem::path& path, const std::vector<std::string>& targets);

// Reasons that several tables give by name, in test/cases/reasons.json.
inline constexpr const char* kSharedReasonsFile = "reasons.json";

}  // namespace suite
