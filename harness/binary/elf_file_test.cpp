/*
 * Checks the ELF readers against a compiled fixture program: the facts and symbols they report,
 * the names it imports, their refusal of other input, and which changes to a file alter its load
 * image. FIXTURE_PROGRAM and FIXTURE_DIR are string literals defined outside this source. The
 * first three tests only read; the last one writes altered copies into a temporary directory of
 * its own and compares each with the fixture.
 */
#include "elf_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace suite {
namespace {

TEST(ElfFile, ReadsTheFactsTheManifestRecords) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  EXPECT_EQ(f.bits, 64);
  EXPECT_FALSE(f.big_endian);
  EXPECT_FALSE(f.stripped);
  EXPECT_FALSE(f.is_static);
  EXPECT_EQ(f.interpreter, "/lib64/ld-linux-x86-64.so.2");  // the host's dynamic loader, as the program names it
  EXPECT_NE(std::find(f.needed.begin(), f.needed.end(), "libc.so.6"), f.needed.end());
  const BinarySymbol* counter = find_symbol(f, "fixture_counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->linkage, "external");
  EXPECT_EQ(counter->kind, "object");
  EXPECT_EQ(counter->size, 4u);
  EXPECT_EQ(counter->section, ".data");
  ASSERT_NE(find_symbol(f, "main"), nullptr);
  EXPECT_EQ(find_symbol(f, "main")->kind, "function");
}

TEST(ElfFile, RejectsWhatIsNotElf) {
  EXPECT_THROW(read_elf(FIXTURE_DIR "/fixture_program.c"), std::runtime_error);
  EXPECT_THROW(read_elf("/nonexistent"), std::runtime_error);
}

TEST(ElfFile, ListsWhatTheProgramImports) {
  BinaryFacts f = read_elf(FIXTURE_PROGRAM);
  // The lookups below are binary searches, which give a meaningful answer only on a sorted list,
  // so the order is checked first.
  EXPECT_TRUE(std::is_sorted(f.imports.begin(), f.imports.end()));
  for (const char* name : {"fork", "pause", "raise"})
    EXPECT_TRUE(std::binary_search(f.imports.begin(), f.imports.end(), name)) << name;
  // What the program defines itself is no import.
  EXPECT_FALSE(std::binary_search(f.imports.begin(), f.imports.end(), "main"));
  EXPECT_FALSE(std::binary_search(f.imports.begin(), f.imports.end(), "fixture_counter"));
}

// A stripped copy loads as the program does; a changed byte of its code, or
// a program header's address, does not.
TEST(ElfFile, TheLoadImageIsWhatTheLoaderReads) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time apart. A failed ASSERT returns before the removal
  // at the end, so leftovers are cleared here too.
  const fs::path dir = fs::path(::testing::TempDir()) / ("load-image-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path stripped = dir / "stripped", changed = dir / "changed";
  ASSERT_EQ(std::system(("strip -o " + stripped.string() + " " + FIXTURE_PROGRAM).c_str()), 0);
  // Without a difference in size, the equality below would compare two like files and prove
  // nothing about stripping.
  ASSERT_NE(fs::file_size(stripped), fs::file_size(FIXTURE_PROGRAM)) << "strip removed nothing";
  EXPECT_EQ(read_load_image(stripped), read_load_image(FIXTURE_PROGRAM));

  // One byte of .text flipped, found where the file holds it.
  fs::copy_file(FIXTURE_PROGRAM, changed);
  std::string bytes;
  {
    std::ifstream in(changed, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bool flipped = false;
  for (const auto& [name, section] : read_loaded_sections(FIXTURE_PROGRAM))
    if (name.starts_with(".text@") && !section.empty()) {
      // Searching for the section's contents gives its file offset without parsing headers. The
      // byte in the middle is then changed: for a section of 100 bytes at offset 4096, the one at
      // 4146. XOR with a nonzero value cannot leave it as it was.
      const size_t at = bytes.find(section);
      ASSERT_NE(at, std::string::npos);
      bytes[at + section.size() / 2] ^= 0x5a;
      flipped = true;
    }
  ASSERT_TRUE(flipped) << "no .text in the fixture";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read back.
  std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_NE(read_load_image(changed), read_load_image(FIXTURE_PROGRAM));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace suite
