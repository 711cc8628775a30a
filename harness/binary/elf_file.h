// What the suite records and checks about an ELF file, read with libelf so
// that every target's class and byte order is handled the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "binary_facts.h"

namespace suite {

// Throws std::runtime_error naming the file when it is not a readable ELF.
BinaryFacts read_elf(const std::filesystem::path& path);

// The ELF header alone: format, machine, bits and byte order (every other
// field left empty), for a file that need not be a complete or sane program.
// Throws like read_elf.
BinaryFacts read_elf_header(const std::filesystem::path& path);

// Every section that is loaded into memory and has bytes in the file, keyed
// "<name>@<address>", with its bytes as the file holds them: what the
// program runs, whatever its symbol tables say. Throws like read_elf.
std::map<std::string, std::string> read_loaded_sections(const std::filesystem::path& path);

// What a loader reads of the file to run it, as one string: the ELF
// header's type, machine, flags and entry point, every program header, and
// the file's bytes of every loadable segment. Two files with the same load
// image run the same program, whatever their section headers, symbol tables
// and debug information say (a stripped copy, a build with -g). Throws like
// read_elf.
std::string read_load_image(const std::filesystem::path& path);

// Every word of the file's loaded data that holds the address of its code
// as the program runs, by the word's address: where the loader relocates a
// word (its dynamic relocations: one relative to the load address, or one
// that names a symbol the file defines), the address the relocation gives
// (at load address 0); in a program loaded at its fixed address, also each
// aligned word whose value is an address in its code. The code is every
// executable section. Relocations are read for x86, ARM, AArch64, SPARC,
// PowerPC and RISC-V files; not for MIPS, nor packed relative relocations
// (SHT_RELR, which no target's linker here is asked to make). Throws like
// read_elf.
std::map<uint64_t, uint64_t> read_code_pointers(const std::filesystem::path& path);

// The words that the dynamic linker fills with another file's function or
// its address, each with that function's name (without a version): the
// slots of every loaded relocation section (.rela.plt, .rela.dyn) whose
// symbol the file does not define. Throws like read_elf.
std::map<uint64_t, std::string> read_import_slots(const std::filesystem::path& path);

}  // namespace suite
