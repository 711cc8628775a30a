// What each instruction-set family looks like in its disassembler's text,
// with the calling convention facts the shape checks need: one table per
// family, chosen by a target's declaration (its triple, or a declared
// family where the triple is not enough), so that the shape checks ask "is this a
// return?" or "which constant does this pair of instructions form?" and
// never spell an instruction themselves.
//
// Every pattern is matched against Instruction::text() (mnemonic, one
// space, operands with single spaces) unless it says otherwise. Nothing
// here depends on which compiler made the code: a pattern names what the
// instruction set can do, not what one compiler happens to emit.
//
// Each family's table is made in code/isa/<family>.cpp, and what only that
// family has is declared beside it, in code/isa/<family>.h; isa_table.cpp
// finds a target's family and makes its table once.
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "isa/alpha.h"
#include "isa/hppa.h"
#include "isa/m68k.h"
#include "isa/mips.h"
#include "isa/never.h"
#include "isa/powerpc.h"
#include "isa/sh4.h"
#include "isa/x86.h"
#include "target_info.h"

namespace suite {

// How a constant is made from two instructions: a high part into a
// register, then a low part combined with it (SPARC sethi/or, MIPS lui/addiu,
// PowerPC lis/addi, RISC-V lui/addi, ARM movw/movt).
enum class Combine {
  add,        // high + low (the low part sign-extended as printed)
  high_half,  // the second instruction puts its value in the upper 16 bits (ARM movt)
  add_wide,   // high + low in 64 bits, the sum a high part again for what follows
              // (MIPS64 lui, daddiu, dsll 16, daddiu, dsll 16, daddiu)
};

struct PairRule {
  std::regex high;  // groups: destination register, value
  int high_dest = 1, high_value = 2;
  unsigned shift = 0;  // the high value as printed, shifted left by this much
  std::regex low;      // groups: destination, source register, value
  int low_dest = 1, low_src = 2, low_value = 3;
  Combine combine = Combine::add;
};

// An instruction that keeps only some bits of the index, with how to read
// the kept bits from it.
enum class MaskForm {
  immediate,   // group 1: the mask as a number ("and $0x1c,%eax", "andi a0,a0,0x7")
  rotate_mask, // PowerPC rlwinm: groups 1, 2 = first and last kept bit, numbered from the top
  clear_left,  // PowerPC clrlwi: group 1 = bits cleared from the top
  low_bits,    // PA-RISC extrw,u r,31,len,t: group 1 = how many low bits are kept
  // z/Architecture risbg with its zero flag: groups 1, 2 = first and last
  // kept bit of the rotated 64-bit register, numbered from the top (the
  // rotation itself only scales the index). More than a byte's worth of
  // bits kept is a widening of the index (to 64 bits, scaled), not a mask.
  selected_bits,
  clear_left_64,  // 64-bit PowerPC clrldi (rldicl with no rotation): group 1 = bits cleared from the top of 64
  shift_clear_left_64,  // 64-bit PowerPC rldic: group 1 = the shift left, group 2 = bits cleared from the top of 64
};

struct MaskRule {
  std::regex pattern;
  MaskForm form = MaskForm::immediate;
};

// How the ABI returns a small record (two ints) by value.
enum class RecordConvention {
  registers,              // in the result register(s): no hidden pointer at all
  hidden_pointer,         // the caller passes where to write it in the first argument register
  hidden_pointer_popped,  // ... on the stack, and the callee pops it on return (i386)
  size_word_after_call,   // SPARC V8: hidden pointer in the frame, and an unimp word giving the size after the call's delay slot
};

struct RecordReturnRule {
  RecordConvention convention = RecordConvention::registers;
  std::regex hidden = never();      // hidden_pointer: the register that carries the record's address
  std::regex value_arg = never();   // the register the first real argument arrives in
  std::regex next_arg = never();    // registers: the argument register after it, which must stay unread
  std::regex result = never();      // registers: the register the record comes back in
  std::regex popped_return = never();  // hidden_pointer_popped: a return that pops the pointer
  std::regex size_word = never();      // size_word_after_call: group 1 = the record's size
  std::regex skipping_return = never(); // size_word_after_call: a return past that word
};

// A run of branch instructions placed after a jump, which the jump selects
// one of (ARM code's `add pc, pc, rN, lsl #2` reads pc as its own address
// plus 8: the branch between them is the out-of-range path's).
struct BranchTableRule {
  unsigned after_jump = 0;  // the distance from the jump to the run's first branch
  // The size of each entry: 4 where each is one branch, 8 where each branch
  // has its delay slot beside it (PA-RISC's blr, which selects the index
  // times 8 bytes past its own address plus 8).
  unsigned entry_size = 4;
  std::regex jump{"^"};  // the jumps that select from such a run (default: any indirect jump)
};

// One family's table. The members before the families' own extras are the
// vocabulary every family answers (a pattern a family leaves unset matches
// nothing); each extra is set in its family's table alone.
struct Isa {
  std::string name;  // of the family: "sparc", "i386", "x86_64", "x86_64-windows", ...
  bool little_endian = true;
  bool destination_last = false;  // AT&T x86 and SPARC write the destination last
  int delay_slots = 0;            // instructions after a branch that run before it takes effect
  char memory_open = '(';         // what opens a memory operand
  bool memory_to_memory = false;  // one instruction may read a memory operand and write another (m68k's move)
  // The disassembler prints numbers in hex without "0x" (PA-RISC's
  // "ldo 740(r26),r26"): every number an instruction carries is read so.
  bool bare_hex_numbers = false;
  // z/Architecture writes a memory operand displacement(index,base): where
  // two registers stand inside, the base is the last (AT&T x86: the first).
  bool index_before_base = false;
  uint64_t code_address_mask = ~uint64_t{0};  // ARM: bit 0 of a code address selects Thumb
  // Disassembler options that read the code of a binary without symbols
  // as the compilers emit it, where its entry point is Thumb code (bit 0 of
  // its address set). Without mapping symbols objdump takes ARM code for
  // granted: right for armel's compilers, while armhf's emit Thumb-2.
  std::vector<std::string> symbolless_disassembly;

  std::regex call = never();                // direct or indirect call
  std::regex ret = never();                 // return to the caller
  std::regex indirect_jump = never();       // a jump through a register or table: not a return, not a call
  std::regex conditional_branch = never();
  std::regex jump = never();                // unconditional direct jump
  std::regex compare = never();             // an instruction that only compares (MIPS/RISC-V slt: sets 0 or 1)
  // A comparison with a constant that the generic reading (a marked
  // immediate, or the last operand) does not find: group 1 is the constant
  // (PA-RISC's "cmpib,>>= 6,r26,103a8 <main+0x30>", z/Architecture's compare
  // and branch "clijh %r0,5,3e <main+0x3e>", which names its target after it).
  std::regex compare_constant = never();
  std::regex signed_condition = never();    // a branch, compare or select that treats values as signed
  std::regex negate = never();
  // A negation written as a subtraction from zero: `zeroes` sets a register
  // to zero (group 1, or group 2 where the pattern has two ways), and
  // `subtracts_from` subtracts from a register (group 1) soon after.
  std::regex zeroes = never();
  std::regex subtracts_from = never();
  std::regex sign_extend_byte = never();    // a byte widened with its sign (loaded so, or extended after)
  // An instruction that cuts a register back to its low byte, zero-extended
  // (group 1: the register it reads), which undoes a widening with the sign.
  std::regex zero_extends_byte = never();
  std::regex stores = never();              // instructions whose memory operand is written
  // An instruction that adds an immediate to a register (group 1: the
  // value, group 2: the register): it moves i386 code's own address to the
  // GOT's (X86Quirks::pops_into), and keeps a copy of the stack or frame
  // address one (SuperH).
  std::regex adds_immediate = never();
  std::regex all_operands_read = never();   // instructions without a register destination (stores, compares, branches)
  std::regex no_data_access = never();      // memory-looking operands that are no data access (lea, nop, push of the frame)
  std::regex non_data_base = never();       // registers that address the stack, frame, code or GOT, not program data
  // Registers that address the stack or the code itself, whatever the
  // compiler makes of the others: no object's table is loaded through them.
  std::regex stack_or_code_base = never();
  // An instruction that puts a register plus a constant in another (group
  // 1: the source, group 2: the destination): where the source addresses
  // the stack or frame, so does the destination until it is written again
  // (PA-RISC's unoptimised code forms each frame slot's address so, with
  // "ldo 0(r3),ret0; ldo -24(ret0),ret0", before it stores there).
  std::regex derives_address = never();
  // A copy of one register into another (group 1: the source, group 2:
  // the destination), followed where a copy of the stack or frame address
  // addresses the frame.
  std::regex copies_register = never();
  std::regex pic_base = never();            // an instruction that derives a base from the code's own address
                                            // (a call of a pc thunk is that, not a call of the program's)

  std::vector<std::regex> absolute_immediates;  // group 1: a constant the instruction carries whole (hex)
  std::vector<PairRule> absolute_pairs;
  // An instruction that puts an immediate in a register (group 1: the
  // value, group 2: the register), where a range test compares two
  // registers (SuperH: mov #5,r1, then cmp/hi r1,r4).
  std::regex sets_immediate = never();
  bool literal_pool = false;      // constants may sit as data words in the code (".word")
  // Tables of 8-byte entries, each added to the table's own address
  // (z/Architecture gcc's position-independent tables: lg, then b through
  // the table's address plus the entry).
  bool table_relative_doublewords = false;
  // The sizes of a base-relative table's entries (signed words added to
  // the GOT's or small-data base): n64 MIPS writes doublewords (.gpdword).
  std::vector<unsigned> base_relative_sizes = {4};
  // Where a jump may select from a run of branch instructions placed after
  // it (none: the family makes no such tables).
  std::optional<BranchTableRule> branch_tables;
  // Whether a function's symbol may cover a traceback table after its
  // code (64-bit PowerPC: words of data that start with a zero word).
  bool traceback_tables = false;
  std::vector<MaskRule> masks;
  RecordReturnRule record;
  // Calls that the platform's start-up puts into main itself (not the
  // program's own): left out wherever calls are counted or listed.
  std::vector<std::string> startup_calls;
  // Names of one register: each rule rewrites a part's name to the whole
  // register's (x86_64 %eax to %rax, AArch64 w3 to x3), so that a write of
  // either is seen as a write of the register.
  std::vector<std::pair<std::regex, std::string>> register_aliases;

  // The families' own extras, each set in its family's tables alone
  // (declared in code/isa/<family>.h).
  std::optional<X86Quirks> x86;
  std::optional<PowerPcQuirks> powerpc;
  std::optional<Mips64Quirks> mips64;
  std::optional<M68kQuirks> m68k;  // also: the family places tables of offsets after their jumps
  std::optional<HppaQuirks> hppa;
  std::optional<Sh4Quirks> sh4;
  std::optional<AlphaQuirks> alpha;
};

// The family of the target's code: the one it declares, else the one its
// triple names ("" when it names none the harness knows).
std::string isa_family(const TargetInfo& target);

// The table of the target's family; throws, saying how to declare one, when
// the target has none.
const Isa& isa_for(const TargetInfo& target);

// The table of a family by its name; throws naming the known ones.
const Isa& isa_of_family(const std::string& family);

// The names of every family that has a table, in name order.
std::vector<std::string> isa_families();

}  // namespace suite
