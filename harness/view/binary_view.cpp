/*
 * Reads the parts of one binary on demand and keeps each in an optional. The parts build on one
 * another: code() takes its options from facts() and the ELF entry, and for some families also
 * needs memory(), which itself picks ELF or PE through facts(). A read that throws leaves its
 * optional empty, so the next call tries again.
 */
#include "binary_view.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "binary_reader.h"
#include "hex.h"
#include "instruction_facts.h"

namespace suite {

// Only the address of isa is kept, so the Isa must outlive the view.
BinaryView::BinaryView(std::filesystem::path path, std::string objdump, const Isa& isa, std::string deliverable)
    : path_(std::move(path)), objdump_(std::move(objdump)), isa_(&isa), deliverable_(std::move(deliverable)) {}

const BinaryFacts& BinaryView::facts() const {
  if (!facts_) facts_ = read_binary(path_, objdump_);
  return *facts_;
}

const ElfImage& BinaryView::elf_image() const {
  if (!elf_image_) elf_image_ = read_elf_image(path_);
  return *elf_image_;
}

const PeImage& BinaryView::pe_image() const {
  if (!pe_image_) pe_image_ = read_pe_image(path_, objdump_);
  return *pe_image_;
}

const ProgramMemory& BinaryView::memory() const {
  if (memory_) return *memory_;
  ProgramMemory memory;
  if (is_elf()) {
    const ElfImage& image = elf_image();
    memory = {image.big_endian, image.bits, {}, {}};
    for (const auto& s : image.sections) memory.regions.push_back({s.address, s.bytes, s.executable});
    // A base the symbol table does not name gets no entry, rather than a zero.
    for (const char* base : {"_GLOBAL_OFFSET_TABLE_", "_gp"})
      if (auto it = image.symbols.find(base); it != image.symbols.end()) memory.bases[base] = it->second;
  } else {
    memory = {false, 64, {}, {}};
    for (const auto& s : pe_image().sections) memory.regions.push_back({s.address, s.bytes, s.code});
  }
  memory_ = std::move(memory);
  return *memory_;
}

Disassembly BinaryView::read_code(const std::vector<std::string>& options) const {
  Disassembly code = parse_objdump(disassembly_text(objdump_, path_, options));
  // Only a family that places tables of offsets in its code needs the
  // memory image for them.
  if (is_elf() && isa_->m68k)
    read_offset_tables(code, *isa_, memory(), [&](uint64_t from, uint64_t to) {
      return disassembly_text(objdump_, path_, {"--start-address=" + hex(from), "--stop-address=" + hex(to)});
    });
  // Targets are resolved last, once the offset tables have been read.
  resolve_targets(code, *isa_);
  return code;
}

std::vector<std::string> BinaryView::code_options() const {
  // Bit 0 of an ARM entry address marks Thumb code: 0x8001 qualifies, 0x8000 does not.
  if (!isa_->symbolless_disassembly.empty() && is_elf() && facts().stripped && (elf_image().entry & 1))
    return isa_->symbolless_disassembly;
  return {};
}

const Disassembly& BinaryView::code() const {
  if (!code_) code_ = read_code(code_options());
  return *code_;
}

const nlohmann::json& BinaryView::manifest_entry() const {
  if (deliverable_.empty())
    throw std::logic_error(path_.string() + ": its manifest entry is asked for without its deliverable's name");
  if (!manifest_) manifest_ = require_manifest(path_.parent_path());
  return manifest_->require(deliverable_);
}

}  // namespace suite
