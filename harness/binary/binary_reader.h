// Reads any binary the suite builds, by the reader its first bytes call
// for: ELF with libelf (elf_file.h), anything else as PE/COFF with the
// target's own objdump (pe_file.h).
#pragma once

#include <filesystem>
#include <string>

#include "binary_facts.h"

namespace suite {

// Throws std::runtime_error naming the file when it cannot be read.
BinaryFacts read_binary(const std::filesystem::path& path, const std::string& objdump);

}  // namespace suite
