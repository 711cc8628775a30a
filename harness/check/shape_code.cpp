/*
 * Adds the symbol table's entries and, for ELF, the code addresses in data to the disassembly,
 * then returns it.
 */
#include "shape_code.h"

#include "elf_file.h"

namespace suite {

Disassembly shape_code(const std::filesystem::path& binary, Disassembly code, const BinaryFacts& facts) {
  for (const auto& symbol : facts.defined) {
    // A repeated function name keeps its last address; an object without a recorded size gets 0.
    if (symbol.kind == "function") code.function_addresses[symbol.name] = symbol.address;
    else if (symbol.kind == "object") code.data_objects.push_back({symbol.name, symbol.address, symbol.size.value_or(0)});
  }
  if (facts.format == "elf") {
    code.code_pointers = read_code_pointers(binary);
    // A 32-bit file gives 4, a 64-bit file 8.
    code.pointer_bytes = static_cast<unsigned>(facts.bits / 8);
  }
  return code;
}

}  // namespace suite
