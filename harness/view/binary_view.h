// One binary as the checks, the ground-truth writer and its check read it:
// its facts (binary_reader.h), its memory image (the loaded sections' bytes
// and the bases a table's entries may be added to), objdump's disassembly of
// it with the tables of offsets in its code read as data and the branch
// targets resolved, and its entry in the manifest beside it. Each is read
// the first time it is asked for, and then kept: a check or a truth file
// that does not need a part does not read it, and one that needs it twice
// reads it once. objdump's text comes through the read cache, so two views
// of one file's content still run objdump once.
//
// A view is not safe to share between threads while it is being read.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "binary_facts.h"
#include "disassembly.h"
#include "elf_image.h"
#include "isa_table.h"
#include "jump_tables.h"
#include "manifest.h"
#include "pe_file.h"

namespace suite {

class BinaryView {
 public:
  // `objdump` and `isa`: the target's. `deliverable`: the name the manifest
  // beside the binary lists it under ("": it is not asked for).
  BinaryView(std::filesystem::path path, std::string objdump, const Isa& isa, std::string deliverable = "");

  const std::filesystem::path& path() const { return path_; }
  const std::string& objdump() const { return objdump_; }
  const Isa& isa() const { return *isa_; }

  // Throws std::runtime_error naming the file when it cannot be read.
  const BinaryFacts& facts() const;
  bool is_elf() const { return facts().format == "elf"; }

  // The ELF program as it lies in memory; throws when it is not ELF.
  const ElfImage& elf_image() const;
  // The PE program's sections, image base and exception table.
  const PeImage& pe_image() const;
  // What a table's entries are read from: the loaded sections (ELF) or the
  // code sections (PE), and for ELF the GOT's and the small-data base's
  // values where its symbol table names them.
  const ProgramMemory& memory() const;

  // The whole binary's disassembly, its offset tables read (ELF) and its
  // branch targets resolved. A stripped ELF binary whose entry is Thumb code
  // is read without the mapping symbols it no longer has telling Thumb from
  // ARM (Isa::symbolless_disassembly), as its compilers emitted it.
  const Disassembly& code() const;
  // The objdump options code() reads the binary with.
  std::vector<std::string> code_options() const;

  // The binary's entry in the manifest of its directory; throws when there
  // is none, or the view was made without a deliverable.
  const nlohmann::json& manifest_entry() const;

 private:
  Disassembly read_code(const std::vector<std::string>& options) const;

  std::filesystem::path path_;
  std::string objdump_;
  const Isa* isa_;
  std::string deliverable_;
  mutable std::optional<BinaryFacts> facts_;
  mutable std::optional<ElfImage> elf_image_;
  mutable std::optional<PeImage> pe_image_;
  mutable std::optional<ProgramMemory> memory_;
  mutable std::optional<Disassembly> code_;
  mutable std::optional<Manifest> manifest_;
};

}  // namespace suite
