// The jump tables of a function, found from its disassembly and the bytes
// of the program: for each indirect jump (the jump_table shape's test), the
// table of code addresses it dispatches through, its entries' size and
// form, and where each entry leads. The search knows the forms a table may
// take, not how one instruction set spells its address: a table is a run
// of entries that each lead to an instruction boundary inside the function,
// as
//   absolute        an entry is the target's address (4 or 8 bytes);
//   table-relative  the target is the table's address plus the entry (a
//                   signed 4-byte word, or an 8-byte one where the
//                   instruction set's table says so), or, for a table placed in the code
//                   right after its jump, plus twice the entry (an unsigned
//                   byte or half-word), or plus the entry (a signed
//                   half-word, where the family makes offset tables: m68k);
//   code-relative   the target is a code address that the function forms
//                   (the base) plus the entry times 4 (a signed byte, half
//                   word or word);
//   branches        each entry is a branch instruction (4 bytes; 8 on PA-RISC,
//                   each branch with its delay slot after it) in a run
//                   placed after the jump, and leads where it branches (ARM
//                   code's add pc, pc, rN, lsl #2);
//   base-relative   the target is a base that the program's ABI keeps in a
//                   register (its GOT's address, the MIPS small-data
//                   pointer, the gp an Alpha function sets from its own
//                   address) plus the entry (a signed 4-byte word, or
//                   8 bytes where the family writes doublewords: n64
//                   MIPS's .gpdword).
// A table of small entries (a byte or half-word) must lie where the
// function forms its address, or right after the jump; one of words may lie
// anywhere outside the code or in the code near the function (SPARC puts
// it just before), and the longest run wins, up to the count the range
// test before the jump lets through.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disassembly.h"
#include "isa_table.h"

namespace suite {

struct MemoryRegion {
  uint64_t address = 0;
  std::string bytes;
  bool executable = false;
};

struct ProgramMemory {
  bool big_endian = false;
  int bits = 32;
  std::vector<MemoryRegion> regions;
  std::map<std::string, uint64_t> bases;  // base-relative forms: name -> address ("_GLOBAL_OFFSET_TABLE_")
};

// How an entry becomes its target (the forms above).
enum class JumpTableForm { absolute, table_relative, code_relative, base_relative, branches };

// A form's name, as the truth file and the messages spell it ("absolute",
// "table-relative", "code-relative", "base-relative", "branches").
std::string_view form_name(JumpTableForm form);

// The form that a name names; none for a name that is no form's.
std::optional<JumpTableForm> form_named(std::string_view name);

struct JumpTable {
  std::string function;
  uint64_t jump = 0;   // the indirect jump's address
  uint64_t table = 0;  // the first entry's address
  unsigned entry_size = 0;
  JumpTableForm form = JumpTableForm::absolute;
  uint64_t base = 0;      // code-relative and base-relative: what the entries are added to
  std::string base_name{};  // base-relative: the symbol that names the base
  unsigned scale = 1;     // each entry is multiplied by this before it is added
  std::vector<uint64_t> targets;
};

struct JumpTableSearch {
  std::vector<JumpTable> tables;
  // Indirect jumps that take no table and whose code bounds no index before
  // them (bounds_an_index): calls through a code pointer in tail position,
  // such as a virtual call the compiler made a jump. Told apart only where
  // every other indirect jump has its table.
  std::vector<uint64_t> tail_calls;
  std::vector<std::string> problems;  // an indirect jump with no table, or more tables than can be told apart
};

// `end` is the end of the function's code (its symbol's address plus size).
JumpTableSearch find_jump_tables(const Function& fn, uint64_t end, const Isa& isa, const ProgramMemory& memory);

// Whether the code just before an indirect jump bounds an index as a table
// dispatch does: the nearest mask or comparison with a constant, within a
// few instructions before it, lets 2 to 256 indexes through.
bool bounds_an_index(const Function& fn, const Instruction& jump, const Isa& isa);

// Where the family places a switch's table of 2-byte offsets in the code
// right after its jump (Isa::m68k: M68kQuirks::offset_table_jump), objdump reads the table as
// instructions and the code after it from a wrong start. This reads each
// such table's entries from `memory` (offsets from the table's start, up to
// the first place an entry leads to, where the code resumes), puts them in
// the function as ".short" data, as objdump shows the data of a table it
// knows of, and puts in place of what follows the code that `disassemble`
// (objdump's text of [from, to)) reads from the table's end.
void read_offset_tables(Disassembly& code, const Isa& isa, const ProgramMemory& memory,
                        const std::function<std::string(uint64_t from, uint64_t to)>& disassemble);

// Reads `size` bytes at `address` as an unsigned number in the program's
// byte order; false when they are not all in one region.
bool read_entry(const ProgramMemory& memory, uint64_t address, unsigned size, uint64_t& value);

}  // namespace suite
