#include "binary_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "elf_file.h"
#include "test_isa.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// Every part is read once: asked again, the view hands back what it read.
TEST(BinaryView, ReadsEachPartOnceAndOnlyWhenAskedFor) {
  const BinaryView view(FIXTURE_PROGRAM, "objdump", testing::isa_of("x86_64"));
  const BinaryFacts& facts = view.facts();
  EXPECT_EQ(&facts, &view.facts());
  EXPECT_TRUE(view.is_elf());
  EXPECT_FALSE(facts.stripped);
  const Disassembly& code = view.code();
  EXPECT_EQ(&code, &view.code());
  EXPECT_NE(code.find("main"), nullptr);
  // A dynamic program's own code is its whole code, not a second read.
  EXPECT_EQ(&view.own_code(), &code);
  // The memory image holds every loaded section, the code's among them.
  const ProgramMemory& memory = view.memory();
  EXPECT_EQ(&memory, &view.memory());
  EXPECT_EQ(memory.regions.size(), view.elf_image().sections.size());
  const Function* main = code.find("main");
  uint64_t word = 0;
  EXPECT_TRUE(read_entry(memory, main->address, 4, word));
  EXPECT_EQ(memory.bases.count("_GLOBAL_OFFSET_TABLE_"), view.elf_image().symbols.count("_GLOBAL_OFFSET_TABLE_"));
}

TEST(BinaryView, AStrippedBinaryReadsWithoutItsNames) {
  const BinaryView view(FIXTURE_PROGRAM_STRIPPED, "objdump", testing::isa_of("x86_64"));
  EXPECT_TRUE(view.facts().stripped);
  EXPECT_EQ(view.code().find("main"), nullptr);
  EXPECT_FALSE(view.code().functions.empty());
}

// A static program's own code is the range its manifest entry's functions
// span: main alone here, not the C library around it.
TEST(BinaryView, AStaticProgramsOwnCodeIsTheRangeItsManifestGives) {
  if (std::string(FIXTURE_PROGRAM_AARCH64).empty()) GTEST_SKIP() << "no aarch64 cross compiler: ./suite build installs it";
  const fs::path dir = fs::temp_directory_path() / ("binary-view-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(FIXTURE_PROGRAM_AARCH64, dir / "fixture", fs::copy_options::overwrite_existing);
  const BinaryFacts facts = read_elf(dir / "fixture");
  const BinarySymbol* main = find_symbol(facts, "main");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->size);
  nlohmann::json symbol = {{"name", "main"}, {"kind", "function"}, {"address", main->address}, {"size", *main->size}};
  nlohmann::json entry = {{"deliverable", "fixture"}, {"symbols", nlohmann::json::array({symbol})}};
  Manifest::write(dir, {{"binaries", nlohmann::json::array({entry})}});
  const BinaryView view(dir / "fixture", "aarch64-linux-gnu-objdump", testing::isa_of("aarch64"), "fixture");
  ASSERT_TRUE(view.facts().is_static);
  EXPECT_EQ(view.manifest_entry().at("deliverable"), "fixture");
  const Disassembly& own = view.own_code();
  EXPECT_NE(own.find("main"), nullptr);
  EXPECT_EQ(own.find("printf"), nullptr);
  EXPECT_EQ(&own, &view.own_code());
  fs::remove_all(dir);
}

TEST(BinaryView, AManifestEntryNeedsTheDeliverablesName) {
  const BinaryView view(FIXTURE_PROGRAM, "objdump", testing::isa_of("x86_64"));
  EXPECT_THROW(view.manifest_entry(), std::logic_error);
}

}  // namespace
}  // namespace suite
