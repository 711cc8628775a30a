// The ground-truth check on the staged x86_64 files: each file as staged
// passes, and a wrong entry of each kind of fact is caught and named.
// Needs the suite built (test/x86_64 staged with its truth files).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "isa_table.h"
#include "suite_config.h"
#include "truth_check.h"
#include "truth_target.h"

namespace suite {
namespace {

const SuiteConfig& config() {
  static const SuiteConfig c = load_config(SUITE_CONFIG);
  return c;
}

struct Staged {
  TruthCheckInput in;
  std::optional<Truth> truth;  // none: not staged
};

// The staged binary of a deliverable (in a variant) with its truth file.
Staged staged(const std::string& deliverable, const std::string& variant, const std::string& source,
              const std::string& target = "x86_64") {
  const TargetInfo& t = config().target(target);
  Staged s;
  s.in.binary = t.staged_binary(deliverable, variant);
  s.in.symbols = t.staged_binary(deliverable, variant == "stripped" ? "" : variant);
  s.in.debug = t.staged_binary(deliverable, "debug");
  s.in.source = source;
  s.in.objdump = t.objdump;
  s.in.readelf = readelf_of(t.objdump);
  s.in.isa = &isa_for(t);
  const auto path = truth_path(t.stage_dir_of(variant), deliverable);
  if (std::filesystem::exists(path)) s.truth = read_truth(path);
  return s;
}

template <class T>
T& named(std::vector<T>& list, const std::string& name) {
  for (auto& e : list)
    if (e.name == name) return e;
  throw std::runtime_error("no " + name + " in the list");
}

struct Wrong {
  std::string fact;
  std::string deliverable, variant, source;
  std::function<void(Truth&)> change;
  std::string caught;  // a piece of the problem it must give
  std::string target = "x86_64";
};

TEST(TruthCheck, AsStagedAndWrongEntries) {
  const std::vector<Wrong> rows = {
      {"function start", "duoseries", "debug", "test/source/duoseries.c",
       [](Truth& t) { named(t.functions, "duoseries").start += 1; }, "duoseries starts at"},
      {"function size (symbol table and .eh_frame)", "duoseries", "debug", "test/source/duoseries.c",
       [](Truth& t) { named(t.functions, "duoseries").size = 3; }, "its .eh_frame description"},
      // 64-bit SPARC's static C library sizes _dl_runtime_resolve_1 over the
      // helpers after it, and its description ends where they start; the
      // function before it is still held to its own description.
      {"C library function size (.eh_frame)", "addcall", "static", "test/source/addcall.c",
       [](Truth& t) { named(t.functions, "_dl_runtime_resolve_0").size = 0x20; }, "its .eh_frame description",
       "sparc64"},
      {"function left out", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.functions.erase(t.functions.begin()); }, "is not listed"},
      {"jump-table target", "argcase2", "", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(2) += 1; }, "entry 2 leads to"},
      {"jump-table jump", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).jump -= 1; }, "is no indirect jump"},
      // ARM code's table is a run of branches after its jump (armel).
      {"jump-table branch", "maskcase1", "", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(1) += 4; }, "entry 1 branches to", "armel"},
      {"jump-table branch that is none", "maskcase1", "stripped", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).table = t.jump_tables.at(0).jump; }, "is no branch", "armel"},
      {"call address", "argcase1", "", "test/source/argcase.c",
       [](Truth& t) { t.calls.at(0).address += 1; }, "is no call instruction"},
      {"call left out", "argcase1", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.calls.erase(t.calls.begin() + 1); }, "is not listed"},
      {"call target", "duoseries", "", "test/source/duoseries.c",
       [](Truth& t) { t.calls.at(0).target = 0x1234; }, "the file says 0x1234"},
      {"parameter type", "duoseries", "debug", "test/source/duoseries.c",
       [](Truth& t) { named(t.types.value().functions, "duoseries").parameters.at(0).type = "long"; },
       "duoseries's parameter n is long"},
      {"record field offset", "duoseries", "debug", "test/source/duoseries.c",
       [](Truth& t) { named(t.types.value().records, "struct fibpair").fields.at(1).offset = 8; },
       "struct fibpair.next lies at offset 8"},
      {"global type", "rowtotal", "debug", "test/source/rowtotal.c",
       [](Truth& t) { t.types.value().globals.at(0).type = "int [11]"; }, "the global a is int [11]"},
      {"line of a row", "duoseries", "", "test/source/duoseries.c",
       [](Truth& t) { t.lines.value().rows.at(3).line += 1; }, "lines: row 3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fact);
    Staged s = staged(row.deliverable, row.variant, row.source, row.target);
    if (!s.truth)
      GTEST_SKIP() << "no staged ground truth for " << row.target << " " << row.deliverable << ": run ./suite build";
    auto as_staged = check_truth(*s.truth, s.in);
    EXPECT_TRUE(as_staged.empty()) << as_staged.front();
    row.change(*s.truth);
    auto problems = check_truth(*s.truth, s.in);
    bool caught = std::any_of(problems.begin(), problems.end(),
                              [&](const std::string& p) { return p.find(row.caught) != std::string::npos; });
    EXPECT_TRUE(caught) << "expected a problem with \"" << row.caught << "\"; got " << problems.size() << " problems"
                        << (problems.empty() ? "" : ", the first: " + problems.front());
  }
}

}  // namespace
}  // namespace suite
