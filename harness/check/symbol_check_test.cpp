/*
 * Exercises the symbol, import, address and library checks on three kinds of input: a compiled
 * fixture program read as ELF, nm listings written inline, and a PE listing. Most tests mix
 * expectations that hold with ones that fail, then compare the exact messages and their order.
 * Changing a message's wording or the order of the checks therefore breaks them, as does changing
 * the fixture's symbols.
 */
#include "symbol_check.h"

#include <gtest/gtest.h>

#include "elf_file.h"
#include "pe_file.h"
#include "symdigest_pe_listing.h"

namespace suite {
namespace {

TEST(SymbolCheck, ReportsEachWrongProperty) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  // The four problems are none for main, three for fixture_counter, whose kind is right, and one
  // for absent. The nullopt size and empty section of main leave those two properties unchecked.
  std::vector<SymbolExpectation> want = {
      {"main", "external", "function", std::nullopt, ""},
      {"fixture_counter", "internal", "object", 8, ".bss"},
      {"absent", "external", "function", std::nullopt, ""},
  };
  auto problems = check_symbols(want, f);
  // ASSERT rather than EXPECT, because the lines below index into the vector and must not run when
  // it is shorter.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "fixture_counter: linkage is external, expected internal");
  EXPECT_EQ(problems[1], "fixture_counter: size is 4, expected 8");
  EXPECT_EQ(problems[2], "fixture_counter: section is .data, expected .bss");
  EXPECT_EQ(problems[3], "absent: not defined in the binary");
}

TEST(SymbolCheckNm, ReadsLinkageAndKindFromTheLetters) {
  // The printf line has no address and so is never stored, while W has one and is stored, but as a
  // letter that stands for neither a function nor an object.
  const std::string listing =
      "0000000000001139 t elf_hash\n"
      "000000000000119b T main\n"
      "0000000000004010 D table\n"
      "0000000000004020 b counter\n"
      "0000000000001000 t twice\n"
      "0000000000001010 t twice\n"
      "                 U printf@GLIBC_2.2.5\n"
      "0000000000004008 W data_start\n";
  // elf_hash, the first main and table match their letters, so five of the eight expectations
  // fail. The second main has the right linkage but the wrong kind, which shows that each of the
  // two is enough to fail.
  std::vector<SymbolExpectation> want = {
      {"elf_hash", "internal", "function", std::nullopt, ""},
      {"main", "external", "function", std::nullopt, ""},
      {"table", "external", "object", std::nullopt, ""},
      {"counter", "external", "object", std::nullopt, ""},
      {"elf_hash_typo", "internal", "function", std::nullopt, ""},
      {"twice", "internal", "function", std::nullopt, ""},
      {"data_start", "external", "object", std::nullopt, ""},
      {"main", "external", "object", std::nullopt, ""},
  };
  auto problems = check_symbols_nm(want, listing);
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_EQ(problems[0], "nm: counter: letter b (internal object), expected external object");
  EXPECT_EQ(problems[1], "nm: elf_hash_typo: not listed");
  EXPECT_EQ(problems[2], "nm: twice: listed 2 times");
  EXPECT_EQ(problems[3], "nm: data_start: letter W (neither other), expected external object");
  EXPECT_EQ(problems[4], "nm: main: letter T (external function), expected external object");
}

// 64-bit PowerPC ELFv1: a function's symbol is its descriptor, a data
// word (D), and nm --synthetic lists its code as ".name" (T): together they
// are one function. A data object keeps its letter, and a descriptor whose
// code entry is missing or of the other linkage is no function.
TEST(SymbolCheckNm, TakesAPowerPcDescriptorWithItsCodeEntryForAFunction) {
  const std::string listing =
      "000000000001fee8 D main\n"
      "0000000000000780 T .main\n"
      "000000000001ff00 d helper\n"
      "0000000000000800 t .helper\n"
      "000000000001ff18 D lonely\n"
      "000000000001ff30 d mixed\n"
      "0000000000000840 T .mixed\n"
      "0000000000020078 D table\n";
  // main and helper have code entries of matching case and pass as functions. lonely has no
  // ".lonely", and mixed pairs d with T, so both stay objects and fail. table also lacks a code
  // entry, but is expected to be an object and passes.
  std::vector<SymbolExpectation> want = {
      {"main", "external", "function", std::nullopt, ""},
      {"helper", "internal", "function", std::nullopt, ""},
      {"lonely", "external", "function", std::nullopt, ""},
      {"mixed", "internal", "function", std::nullopt, ""},
      {"table", "external", "object", std::nullopt, ""},
  };
  auto problems = check_symbols_nm(want, listing);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "nm: lonely: letter D (external object), expected external function");
  EXPECT_EQ(problems[1], "nm: mixed: letter d (internal object), expected internal function");
}

TEST(BinaryRules, ReportEachBrokenRuleOfTheNamedBuildsOnly) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  ASSERT_TRUE(f.pie);  // the host compiler's default
  // Rules 0 and 3 name no deliverable and apply to any build, rule 1 applies to "this" alone, and
  // rule 2 must stay silent here. For "another" that leaves the two import problems of rule 0,
  // since rule 3 holds.
  std::vector<BinaryRule> rules(4);
  // In each pair one name satisfies the rule and the other breaks it: the fixture imports fork and
  // raise, but neither absent_function nor execve.
  rules[0].imports = {"fork", "absent_function"};
  rules[0].not_imports = {"execve", "raise"};
  rules[1].deliverables = {"this"};
  rules[1].pie = false;
  // fixture_alias shares its address with fixture_counter, which comes earlier in the list and is
  // therefore the name the message refers back to.
  rules[1].distinct_addresses = {"main", "fixture_counter", "fixture_alias", "missing"};
  rules[2].deliverables = {"other"};
  rules[2].imports = {"absent_function"};
  rules[3].pie = true;
  // These two names were also in rule 1. They raise nothing here because addresses are remembered
  // for one rule at a time.
  rules[3].distinct_addresses = {"main", "fixture_counter"};
  auto problems = check_binary_rules(rules, "this", f);
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_EQ(problems[0], "absent_function: not imported, but the binary must call it from a library");
  EXPECT_EQ(problems[1], "raise: imported, but the binary must not call it");
  EXPECT_EQ(problems[2], "the binary is position-independent, expected not position-independent");
  EXPECT_EQ(problems[3], "fixture_alias: at the same address as fixture_counter");
  EXPECT_EQ(problems[4], "missing: not defined in the binary");
  // The same rules for a build that only the first and last rules name.
  EXPECT_EQ(check_binary_rules(rules, "another", f).size(), 2u);
}

TEST(SymbolCheck, NeededLibrariesMustMatchExactly) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  EXPECT_TRUE(check_needed({"libc.so.6"}, f).empty());
  // An empty expectation is a real demand for no libraries, not a check that is turned off.
  auto extra = check_needed({}, f);
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0], "needs libc.so.6; expected exactly nothing");
  // A library that is expected but not needed is a mismatch too, and it is still a single problem.
  EXPECT_EQ(check_needed({"libc.so.6", "libm.so.6"}, f).size(), 1u);
}

TEST(SymbolCheck, TakesTheSectionOfTheTargetWhereOneIsGiven) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  // The map entry for x86_64 overrides the general .sdata. Asked for ppc, which has no entry,
  // section_on falls back to .sdata, and the fixture's .data then fails.
  SymbolExpectation counter{"fixture_counter", "external", "object", 4, ".sdata", {{"x86_64", ".data"}}, "why"};
  EXPECT_TRUE(check_symbols({counter}, f, "x86_64").empty());
  auto problems = check_symbols({counter}, f, "ppc");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "fixture_counter: section is .data, expected .sdata");
}

TEST(PeFile, ASizeThatTheFormatDoesNotRecordIsNamedNotFailed) {
  BinaryFacts f = parse_pe_listing(kListing);
  // The two entries separate the cases: table expects a size of 40 that cannot be compared, while
  // counter expects none and so must not appear in sizes_unchecked. Only the linkage of counter is
  // a failure.
  std::vector<SymbolExpectation> want = {{"table", "external", "object", 40, ".data"},
                                         {"counter", "external", "object", std::nullopt, ".data"}};
  EXPECT_EQ(check_symbols(want, f), (std::vector<std::string>{"counter: linkage is internal, expected external"}));
  EXPECT_EQ(sizes_unchecked(want, f), (std::vector<std::string>{"table"}));
}

}  // namespace
}  // namespace suite
