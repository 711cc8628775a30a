/*
 * Checks the parser of objdump listings on text alone, so no objdump runs and no binary is needed.
 * Two tests read the shared listing kListing, one for the file-level facts and one for the
 * symbols. The last feeds a small object-file listing, the shared one cut short, and one of a
 * foreign format.
 */
#include "pe_file.h"

#include <gtest/gtest.h>

#include "symdigest_pe_listing.h"

namespace suite {
namespace {

TEST(PeFile, ReadsTheFactsTheManifestRecords) {
  BinaryFacts f = parse_pe_listing(kListing);
  EXPECT_EQ(f.format, "pe");
  EXPECT_EQ(f.machine, "AMD64");
  EXPECT_EQ(f.bits, 64);
  EXPECT_EQ(f.subsystem, "Windows CUI");
  EXPECT_TRUE(f.pie);
  EXPECT_FALSE(f.stripped);
  EXPECT_EQ(f.needed, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
  EXPECT_EQ(f.imports_by_library.at("msvcrt.dll"), (std::vector<std::string>{"__C_specific_handler", "printf"}));
  // The flat list merges the names of both DLLs in byte order, where capitals come before the
  // underscore and lower case after it.
  EXPECT_EQ(f.imports, (std::vector<std::string>{"DeleteCriticalSection", "GetLastError", "__C_specific_handler", "printf"}));
  EXPECT_EQ(f.sections, (std::vector<std::string>{".text", ".data", ".rdata"}));
}

TEST(PeFile, TakesTheProgramsOwnSymbolsWithLinkageKindSectionAndAddress) {
  BinaryFacts f = parse_pe_listing(kListing);
  std::vector<std::string> names;
  // The names are expected sorted, while the table below runs in address order, so each row is
  // looked up by name.
  for (const auto& s : f.defined) names.push_back(s.name);
  // No file, section, label, undefined or absolute symbol.
  EXPECT_EQ(names, (std::vector<std::string>{"counter", "elf_hash", "main", "table"}));
  struct {
    const char* name;
    const char* linkage;
    const char* kind;
    const char* section;
    unsigned long address;
  } want[] = {
      {"elf_hash", "internal", "function", ".text", 0x140001530},
      {"main", "external", "function", ".text", 0x14000159a},
      {"table", "external", "object", ".data", 0x140003010},
      {"counter", "internal", "object", ".data", 0x140003020},
  };
  for (const auto& w : want) {
    const BinarySymbol* s = find_symbol(f, w.name);
    // Stops the test here on a missing symbol, since the lines below dereference the pointer.
    ASSERT_NE(s, nullptr) << w.name;
    EXPECT_EQ(s->linkage, w.linkage) << w.name;
    EXPECT_EQ(s->kind, w.kind) << w.name;
    EXPECT_EQ(s->section, w.section) << w.name;
    EXPECT_EQ(s->address, w.address) << w.name;
    EXPECT_FALSE(s->size.has_value()) << w.name;
  }
}

TEST(PeFile, AnObjectFileHasNoImportsAndAStrippedProgramNoSymbols) {
  BinaryFacts object = parse_pe_listing(
      "\ngridtotal.o:     file format pe-x86-64\n\nSections:\n"
      "Idx Name          Size      VMA               LMA               File off  Algn\n"
      "  0 .text         00000060  0000000000000000  0000000000000000  000000b4  2**4\n"
      "SYMBOL TABLE:\n"
      "[  2](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 1) 0x0000000000000000 main\n");
  EXPECT_EQ(object.format, "coff");
  EXPECT_TRUE(object.needed.empty());
  ASSERT_NE(find_symbol(object, "main"), nullptr);
  std::string stripped = kListing;
  // Cuts the listing from the symbol table to its end. Were the heading absent, erase would throw
  // on npos and the test would fail.
  stripped.erase(stripped.find("SYMBOL TABLE:"));
  EXPECT_TRUE(parse_pe_listing(stripped).stripped);
  EXPECT_THROW(parse_pe_listing("\nprogram:     file format elf64-x86-64\n"), std::runtime_error);
}

}  // namespace
}  // namespace suite
