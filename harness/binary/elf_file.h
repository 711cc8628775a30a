// What the suite records and checks about an ELF file, read with libelf so
// that every target's class and byte order is handled the same way.
#pragma once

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

}  // namespace suite
