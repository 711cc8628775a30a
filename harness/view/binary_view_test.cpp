/*
 * Checks BinaryView against real fixture programs, one with symbols and one stripped, using
 * objdump from the path.
 */
#include "binary_view.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "test_isa.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// Every part is read once: asked again, the view hands back what it read.
TEST(BinaryView, ReadsEachPartOnceAndOnlyWhenAskedFor) {
  const BinaryView view(FIXTURE_PROGRAM, "objdump", testing::isa_of("x86_64"));
  const BinaryFacts& facts = view.facts();
  // Equal addresses show that both calls return the one object the view holds, not a copy.
  EXPECT_EQ(&facts, &view.facts());
  EXPECT_TRUE(view.is_elf());
  EXPECT_FALSE(facts.stripped);
  const Disassembly& code = view.code();
  EXPECT_EQ(&code, &view.code());
  EXPECT_NE(code.find("main"), nullptr);
  // The memory image holds every loaded section, the code's among them.
  const ProgramMemory& memory = view.memory();
  EXPECT_EQ(&memory, &view.memory());
  EXPECT_EQ(memory.regions.size(), view.elf_image().sections.size());
  const Function* main = code.find("main");
  uint64_t word = 0;
  // Four bytes can be read at main only if some region covers its address, so this ties the
  // disassembly's addresses to the memory image.
  EXPECT_TRUE(read_entry(memory, main->address, 4, word));
  // Both counts are 0 or 1, so the check holds whether or not the fixture has the symbol.
  EXPECT_EQ(memory.bases.count("_GLOBAL_OFFSET_TABLE_"), view.elf_image().symbols.count("_GLOBAL_OFFSET_TABLE_"));
}

TEST(BinaryView, AStrippedBinaryReadsWithoutItsNames) {
  const BinaryView view(FIXTURE_PROGRAM_STRIPPED, "objdump", testing::isa_of("x86_64"));
  EXPECT_TRUE(view.facts().stripped);
  EXPECT_EQ(view.code().find("main"), nullptr);
  // Code is still split into functions, though none is called main.
  EXPECT_FALSE(view.code().functions.empty());
}

TEST(BinaryView, AManifestEntryNeedsTheDeliverablesName) {
  const BinaryView view(FIXTURE_PROGRAM, "objdump", testing::isa_of("x86_64"));
  // The name is checked before the manifest is read, so no manifest is needed here.
  EXPECT_THROW(view.manifest_entry(), std::logic_error);
}

}  // namespace
}  // namespace suite
