/*
 * Checks the ELF reader against a compiled fixture program and against inputs it must refuse. The
 * expected values hold only for a 64-bit little-endian fixture that is dynamically linked and
 * keeps its symbols.
 */
#include "elf_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace suite {
namespace {

TEST(ElfFile, ReadsTheFactsTheManifestRecords) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  EXPECT_EQ(f.bits, 64);
  EXPECT_FALSE(f.big_endian);
  EXPECT_FALSE(f.stripped);
  EXPECT_FALSE(f.is_static);
  EXPECT_NE(std::find(f.needed.begin(), f.needed.end(), "libc.so.6"), f.needed.end());
  const BinarySymbol* counter = find_symbol(f, "fixture_counter");
  // ASSERT rather than EXPECT, because the lines below dereference the pointer and a null must end
  // the test here.
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->linkage, "external");
  EXPECT_EQ(counter->kind, "object");
  EXPECT_EQ(counter->size, 4u);
  EXPECT_EQ(counter->section, ".data");
  ASSERT_NE(find_symbol(f, "main"), nullptr);
  EXPECT_EQ(find_symbol(f, "main")->kind, "function");
}

// Two ways to fail: a file that opens but holds C source, and a path that cannot be opened.
TEST(ElfFile, RejectsWhatIsNotElf) {
  EXPECT_THROW(read_elf(FIXTURE_DIR "/fixture_program.c"), std::runtime_error);
  EXPECT_THROW(read_elf("/nonexistent"), std::runtime_error);
}

TEST(ElfFile, ListsWhatTheProgramImports) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  // The order is checked first because binary_search below gives meaningful answers only on a
  // sorted list.
  EXPECT_TRUE(std::is_sorted(f.imports.begin(), f.imports.end()));
  for (const char* name : {"fork", "pause", "raise"})
    EXPECT_TRUE(std::binary_search(f.imports.begin(), f.imports.end(), name)) << name;
  // What the program defines itself is no import.
  EXPECT_FALSE(std::binary_search(f.imports.begin(), f.imports.end(), "main"));
  EXPECT_FALSE(std::binary_search(f.imports.begin(), f.imports.end(), "fixture_counter"));
}

}  // namespace
}  // namespace suite
