// The ground-truth check on the staged x86_64 files: each file as staged
// passes, and a wrong entry of each kind of fact is caught and named.
// Needs the suite built (test/x86_64 staged with its truth files).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "elf_image.h"
#include "isa_table.h"
#include "suite_config.h"
#include "truth_check.h"
#include "truth_target.h"

namespace suite {
namespace {

// Loaded on the first call and kept until the process ends, so all rows share one configuration
// and an exception from load_config surfaces inside the running test, not before main.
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
  // The debug build, where this build makes it (a quick build leaves a
  // target's variants out where its declaration says so).
  if (std::filesystem::exists(t.staged_binary(deliverable, "debug"))) s.in.debug = t.staged_binary(deliverable, "debug");
  s.in.source = source;
  s.in.objdump = t.objdump;
  s.in.readelf = readelf_of(t.objdump);
  s.in.isa = &isa_for(t);
  const auto path = truth_path(t.stage_dir_of(variant), deliverable);
  if (std::filesystem::exists(path)) s.truth = read_truth(path);
  return s;
}

// Returns a reference into the list, so a row's change edits the Truth in place. An unknown name
// throws, since a row that changed nothing would only seem to show that the check missed an error.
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

// The value of a function's symbol as the symbol table holds it: on
// 64-bit PowerPC ELFv1, its descriptor's address in .opd (0: not staged).
uint64_t symbol_value(const std::string& target, const std::string& deliverable, const std::string& name) {
  const auto binary = config().target(target).staged_binary(deliverable, "");
  if (!std::filesystem::exists(binary)) return 0;
  return read_elf_image(binary).symbols.at(name);
}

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
      // m68k's table of half-word offsets lies in the code after its jump.
      {"jump-table offset", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(1) += 2; }, "entry 1 leads to", "m68k"},
      {"jump-table offset entry size", "argcase2", "", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).entry_size = 4; }, "entry 0 leads to", "m68k"},
      // PA-RISC (hppa): a table of absolute addresses in .rodata, a call of
      // puts through its unnamed import stub, and the call's delay slot.
      {"jump-table target on hppa", "maskcase1", "stripped", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(1) += 4; }, "entry 1 leads to", "hppa"},
      {"call of an import stub listed as indirect", "argcase1", "stripped", "test/source/argcase.c",
       [](Truth& t) {
         t.calls.at(0).callee = "indirect";
         t.calls.at(0).target.reset();
       },
       "is listed as indirect but calls", "hppa"},
      {"call address in the delay slot", "argcase1", "", "test/source/argcase.c",
       [](Truth& t) { t.calls.at(0).address += 4; }, "is no call instruction", "hppa"},
      // s390x: gcc's table holds 8-byte offsets from its own address, clang's
      // 4-byte ones; the stripped binary's code is read without symbols.
      {"jump-table target of 8-byte offsets", "argcase2", "", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(2) += 2; }, "entry 2 leads to", "s390x"},
      {"jump-table entry size", "maskcase1", "stripped", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).entry_size = 4; }, "entry 0 leads to", "s390x"},
      {"jump-table target of 4-byte offsets", "argcase2", "clang", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(1) += 2; }, "entry 1 leads to", "s390x"},
      {"jump-table jump without symbols", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).jump -= 4; }, "is no indirect jump", "s390x"},
      // SuperH's table holds offsets from its braf's address plus 4, and a
      // call goes through a register the literal pool set (sh4).
      {"jump-table base", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { *t.jump_tables.at(0).base += 2; }, "entry 0 leads to", "sh4"},
      {"jump-table entry size", "argcase1", "", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).entry_size = 1; }, "entry 1 leads to", "sh4"},
      {"call through the pool", "addcall", "stripped", "test/source/addcall.c",
       [](Truth& t) { t.calls.at(0).target = 0x1234; }, "the file says 0x1234", "sh4"},
      // Alpha's table holds offsets from the gp that main sets from its own
      // address: another base is caught, in the stripped binary too.
      {"jump-table base", "argcase2", "", "test/source/argcase.c",
       [](Truth& t) { *t.jump_tables.at(0).base += 4; }, "is not the GOT pointer that main sets", "alpha"},
      {"jump-table base and entries", "maskcase1", "stripped", "test/source/maskcase.c",
       [](Truth& t) {
         *t.jump_tables.at(0).base += 8;
         for (auto& target : t.jump_tables.at(0).targets) target += 8;
       },
       "is not the GOT pointer that main sets", "alpha"},
      // 64-bit PowerPC: an ELFv1 function starts at its code, not at its
      // descriptor, which is what its symbol's value gives; ELFv2 calls
      // branch to the callee's local entry, past its TOC set-up.
      {"function start at its descriptor", "duoseries", "", "test/source/duoseries.c",
       [](Truth& t) { named(t.functions, "duoseries").start = symbol_value("ppc64", "duoseries", "duoseries"); },
       "the disassembly starts no function at", "ppc64"},
      {"jump-table target", "argcase2", "stripped", "test/source/argcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(2) += 4; }, "entry 2 leads to", "ppc64"},
      {"call target at the global entry", "pingpong", "stripped", "test/source/pingpong.c",
       [](Truth& t) {
         for (auto& c : t.calls)
           if (c.callee == "c1") c.target = named(t.functions, "c1").start;
       },
       "the file says", "ppc64el"},
      {"jump-table target", "maskcase1", "", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(1) += 4; }, "entry 1 leads to", "ppc64el"},
      // n64 MIPS: doublewords added to _gp; read as words, the second entry
      // is the first one's other half (mips64el).
      {"gp-relative doubleword target", "maskcase1", "", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).targets.at(2) += 4; }, "entry 2 leads to", "mips64"},
      {"gp-relative doublewords read as words", "maskcase1", "stripped", "test/source/maskcase.c",
       [](Truth& t) { t.jump_tables.at(0).entry_size = 4; }, "entry 1 leads to", "mips64el"},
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
  std::vector<std::string> left_to_full_builds;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fact);
    // A row on a variant that this build, a quick one, leaves to full builds
    // (its target's SUITE_FULL_RUN_VARIANTS) is checked by a full run.
    if (const auto& left = config().target(row.target).full_build_variants;
        std::ranges::find(left, row.variant) != left.end()) {
      left_to_full_builds.push_back(row.target + "/" + row.variant + ": " + row.fact);
      continue;
    }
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
  for (const auto& row : left_to_full_builds)
    std::cout << "left to full builds (./suite test --all), whose variant this quick build does not make: " << row << "\n";
}

}  // namespace
}  // namespace suite
