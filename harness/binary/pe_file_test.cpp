#include "pe_file.h"

#include <gtest/gtest.h>

#include "symbol_check.h"

namespace suite {
namespace {

// Parts of `x86_64-w64-mingw32-objdump -p -h -t` on symdigest.exe (binutils
// 2.40), cut down to what the reader takes and a little it must pass over.
const char* const kListing = R"(
symdigest.exe:     file format pei-x86-64

Characteristics 0x26
	executable

Magic			020b	(PE32+)
Subsystem		00000003	(Windows CUI)
DllCharacteristics	00000160
					HIGH_ENTROPY_VA
					DYNAMIC_BASE
					NX_COMPAT

The Import Tables (interpreted .idata section contents)
	DLL Name: KERNEL32.dll
	vma:  Hint/Ord Member-Name Bound-To
	82b0	  283  DeleteCriticalSection
	82e0	  630  GetLastError

	DLL Name: msvcrt.dll
	vma:  Hint/Ord Member-Name Bound-To
	838c	   56  __C_specific_handler
	8494	 1036  printf

PE File Base Relocations (interpreted .reloc section contents)
	reloc    3 offset   40 [9040] DIR64

Sections:
Idx Name          Size      VMA               LMA               File off  Algn
  0 .text         00001838  0000000140001000  0000000140001000  00000600  2**4
                  CONTENTS, ALLOC, LOAD, READONLY, CODE, DATA
  1 .data         000000a0  0000000140003000  0000000140003000  00002000  2**4
                  CONTENTS, ALLOC, LOAD, DATA
  2 .rdata        000008d0  0000000140004000  0000000140004000  00002200  2**4
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
SYMBOL TABLE:
[  0](sec -2)(fl 0x00)(ty    0)(scl 103) (nx 1) 0x0000000000000061 crtexe.c
File 
[  5](sec  3)(fl 0x00)(ty    0)(scl   3) (nx 1) 0x0000000000000410 .rdata$.refptr.__mingw_initltsdrot_force
AUX scnlen 0x8 nreloc 0 nlnno 0
[ 57](sec  1)(fl 0x00)(ty    0)(scl   6) (nx 0) 0x00000000000004b4 .l_startw
[116](sec  1)(fl 0x00)(ty   20)(scl   3) (nx 1) 0x0000000000000530 elf_hash
AUX tagndx 0 ttlsiz 0x0 lnnos 0 next 0
[118](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x000000000000059a main
[119](sec  2)(fl 0x00)(ty    0)(scl   2) (nx 0) 0x0000000000000010 table
[120](sec  2)(fl 0x00)(ty    0)(scl   3) (nx 0) 0x0000000000000020 counter
[121](sec  0)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000000000 undefined_here
[122](sec -1)(fl 0x00)(ty    0)(scl   2) (nx 0) 0x0000000000000001 __absolute
)";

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
  EXPECT_EQ(f.imports, (std::vector<std::string>{"DeleteCriticalSection", "GetLastError", "__C_specific_handler", "printf"}));
  EXPECT_EQ(f.sections, (std::vector<std::string>{".text", ".data", ".rdata"}));
}

TEST(PeFile, TakesTheProgramsOwnSymbolsWithLinkageKindSectionAndAddress) {
  BinaryFacts f = parse_pe_listing(kListing);
  std::vector<std::string> names;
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
    ASSERT_NE(s, nullptr) << w.name;
    EXPECT_EQ(s->linkage, w.linkage) << w.name;
    EXPECT_EQ(s->kind, w.kind) << w.name;
    EXPECT_EQ(s->section, w.section) << w.name;
    EXPECT_EQ(s->address, w.address) << w.name;
    EXPECT_FALSE(s->size.has_value()) << w.name;
  }
}

TEST(PeFile, ASizeThatTheFormatDoesNotRecordIsNamedNotFailed) {
  BinaryFacts f = parse_pe_listing(kListing);
  std::vector<SymbolExpectation> want = {{"table", "external", "object", 40, ".data"},
                                         {"counter", "external", "object", std::nullopt, ".data"}};
  EXPECT_EQ(check_symbols(want, f), (std::vector<std::string>{"counter: linkage is internal, expected external"}));
  EXPECT_EQ(sizes_unchecked(want, f), (std::vector<std::string>{"table"}));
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
  stripped.erase(stripped.find("SYMBOL TABLE:"));
  EXPECT_TRUE(parse_pe_listing(stripped).stripped);
  EXPECT_THROW(parse_pe_listing("\nprogram:     file format elf64-x86-64\n"), std::runtime_error);
}

}  // namespace
}  // namespace suite
