/*
 * Reads a real compiled fixture program with read_elf, then runs check_symbols on the resulting
 * facts. The expected values tie the fixture to a 64-bit little-endian, dynamically linked,
 * unstripped build against glibc, with a 4-byte fixture_counter in .data.
 */
#include "elf_file.h"

#include <gtest/gtest.h>

#include "symbol_check.h"

namespace suite {
namespace {

TEST(ElfFile, ReadsTheFactsTheManifestRecords) {
  ElfFacts f = read_elf(FIXTURE_PROGRAM);
  EXPECT_EQ(f.bits, 64);
  EXPECT_FALSE(f.big_endian);
  EXPECT_FALSE(f.stripped);
  EXPECT_FALSE(f.is_static);
  EXPECT_NE(std::find(f.needed.begin(), f.needed.end(), "libc.so.6"), f.needed.end());
  const ElfSymbol* counter = find_symbol(f, "fixture_counter");
  // Fatal, since the next lines dereference the pointer.
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->linkage, "external");
  EXPECT_EQ(counter->kind, "object");
  EXPECT_EQ(counter->size, 4u);
  EXPECT_EQ(counter->section, ".data");
  ASSERT_NE(find_symbol(f, "main"), nullptr);
  EXPECT_EQ(find_symbol(f, "main")->kind, "function");
}

TEST(ElfFile, RejectsWhatIsNotElf) {
  // The first path is the fixture's C source, a file of the wrong format; the second does not
  // exist. Both must throw the same type.
  EXPECT_THROW(read_elf(FIXTURE_DIR "/fixture_program.c"), std::runtime_error);
  EXPECT_THROW(read_elf("/nonexistent"), std::runtime_error);
}

// main matches and sets no size or section, so it adds nothing; fixture_counter is wrong in three
// properties but not in kind, and absent adds one: four problems.
TEST(SymbolCheck, ReportsEachWrongProperty) {
  ElfFacts f = read_elf(FIXTURE_PROGRAM);
  std::vector<SymbolExpectation> want = {
      {"main", "external", "function", std::nullopt, ""},
      {"fixture_counter", "internal", "object", 8, ".bss"},
      {"absent", "external", "function", std::nullopt, ""},
  };
  auto problems = check_symbols(want, f);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "fixture_counter: linkage is external, expected internal");
  EXPECT_EQ(problems[1], "fixture_counter: size is 4, expected 8");
  EXPECT_EQ(problems[2], "fixture_counter: section is .data, expected .bss");
  EXPECT_EQ(problems[3], "absent: not defined in the binary");
}

// x86_64 has its own entry, .data, which matches. ppc has none, so the general .sdata applies and
// differs.
TEST(SymbolCheck, TakesTheSectionOfTheTargetWhereOneIsGiven) {
  ElfFacts f = read_elf(FIXTURE_PROGRAM);
  SymbolExpectation counter{"fixture_counter", "external", "object", 4, ".sdata", {{"x86_64", ".data"}}, "why"};
  EXPECT_TRUE(check_symbols({counter}, f, "x86_64").empty());
  auto problems = check_symbols({counter}, f, "ppc");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "fixture_counter: section is .data, expected .sdata");
}

}  // namespace
}  // namespace suite
