// The facts of a PE program or a COFF object file (binary_facts.h), read
// from the target's own objdump (`objdump -p -h -t`): its machine, word
// size, subsystem, whether it may be loaded at any base, the names it
// imports from each DLL, its sections and its COFF symbol table. Symbol
// values in that table are relative to their section; the address is the
// section's plus the value.
#pragma once

#include <filesystem>
#include <string>

#include "binary_facts.h"

namespace suite {

// Runs `objdump -p -h -t` on the file and parses what it prints; throws
// std::runtime_error naming the file when objdump cannot read it as PE/COFF.
BinaryFacts read_pe(const std::filesystem::path& path, const std::string& objdump);

// The parsing alone, on the text of `objdump -p -h -t`.
BinaryFacts parse_pe_listing(const std::string& listing);

}  // namespace suite
