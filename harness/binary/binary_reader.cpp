/*
 * Chooses the reader from the first four bytes; a file too short to hold the ELF magic goes to the
 * PE reader like any other non-ELF file.
 */
#include "binary_reader.h"

#include <fstream>
#include <stdexcept>

#include "elf_file.h"
#include "pe_file.h"

namespace suite {

BinaryFacts read_binary(const std::filesystem::path& path, const std::string& objdump) {
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  in.read(magic, sizeof magic);
  if (in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return read_elf(path);
  return read_pe(path, objdump);
}

}  // namespace suite
