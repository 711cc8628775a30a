// What only the PA-RISC table has.
#pragma once

#include <regex>
#include <string>

#include "never.h"

namespace suite {

struct HppaQuirks {
  // Import stubs that the disassembler names after no symbol (the linker
  // puts them at the start of .text): a stub that starts with
  // `import_stub_high` (group 1: a high part) and goes on with
  // `import_stub_low` (group 1: a low part) loads the import's slot at the
  // value of the symbol `import_stub_base` plus both parts.
  std::string import_stub_base;
  std::regex import_stub_high = never();
  std::regex import_stub_low = never();
};

}  // namespace suite
