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
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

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
  std::regex hidden;      // hidden_pointer: the register that carries the record's address
  std::regex value_arg;   // the register the first real argument arrives in
  std::regex next_arg;    // registers: the argument register after it, which must stay unread
  std::regex result;      // registers: the register the record comes back in
  std::regex popped_return;  // hidden_pointer_popped: a return that pops the pointer
  std::regex size_word;      // size_word_after_call: group 1 = the record's size
  std::regex skipping_return; // size_word_after_call: a return past that word
};

struct Isa {
  std::string name;  // of the family: "sparc", "i386", "x86_64", "x86_64-windows", ...
  bool little_endian = true;
  bool destination_last = false;  // AT&T x86 and SPARC write the destination last
  int delay_slots = 0;            // instructions after a branch that run before it takes effect
  char memory_open = '(';         // what opens a memory operand
  uint64_t code_address_mask = ~uint64_t{0};  // ARM: bit 0 of a code address selects Thumb
  // Disassembler options that read the code of a binary without symbols
  // as the compilers emit it, where its entry point is Thumb code (bit 0 of
  // its address set). Without mapping symbols objdump takes ARM code for
  // granted: right for armel's compilers, while armhf's emit Thumb-2.
  std::vector<std::string> symbolless_disassembly;

  std::regex call;                // direct or indirect call
  std::regex ret;                 // return to the caller
  std::regex indirect_jump;       // a jump through a register or table: not a return, not a call
  std::regex conditional_branch;
  std::regex jump;                // unconditional direct jump
  std::regex compare;             // an instruction that only compares (MIPS/RISC-V slt: sets 0 or 1)
  std::regex signed_condition;    // a branch, compare or select that treats values as signed
  std::regex negate;
  // A negation written as a subtraction from zero: `zeroes` sets a register
  // to zero (group 1, or group 2 where the pattern has two ways), and
  // `subtracts_from` subtracts from a register (group 1) soon after.
  std::regex zeroes{"[^\\s\\S]"};
  std::regex subtracts_from{"[^\\s\\S]"};
  std::regex sign_extend_byte;    // a byte widened with its sign (loaded so, or extended after)
  std::regex stores;              // instructions whose memory operand is written
  // Instructions that address memory at two registers' sum without
  // brackets (PowerPC lbzx rD,rA,rB): group 1 is the base register.
  std::regex indexed_memory{"[^\\s\\S]"};
  // How code puts its own address in a register: after a call of the next
  // instruction, `pops_into` takes the return address into a register
  // (group 1), and `adds_immediate` (group 1: the value, group 2: the
  // register) moves it to the GOT's address (i386 PIC code).
  std::regex pops_into{"[^\\s\\S]"};
  std::regex adds_immediate{"[^\\s\\S]"};
  std::regex all_operands_read;   // instructions without a register destination (stores, compares, branches)
  std::regex no_data_access;      // memory-looking operands that are no data access (lea, nop, push of the frame)
  std::regex non_data_base;       // registers that address the stack, frame, code or GOT, not program data
  // Registers that address the stack or the code itself, whatever the
  // compiler makes of the others: no object's table is loaded through them.
  std::regex stack_or_code_base{"[^\\s\\S]"};
  std::regex pic_base;            // an instruction that derives a base from the code's own address
                                  // (a call of a pc thunk is that, not a call of the program's)
  // Whether the register that a pic_base instruction writes holds the GOT's
  // address, as long as each later write of it adds to it: no load or store
  // through it reaches the program's data (n64 MIPS code keeps the GOT's
  // address in whichever register is free, not only in gp, where it needs
  // no gp of its own to preserve: an unoptimised leaf).
  bool pic_base_holds_got = false;

  std::vector<std::regex> absolute_immediates;  // group 1: a constant the instruction carries whole (hex)
  std::vector<PairRule> absolute_pairs;
  // A shift left of a constant being formed (groups: destination, source,
  // bits; the shift is the bits plus `extra`), between the steps of an
  // add_wide pair rule: the shifted value stays the register's high part.
  struct ShiftRule {
    std::regex pattern;
    unsigned extra = 0;
  };
  std::vector<ShiftRule> shifts_constant;
  // The sum of two registers that each hold a part of a constant (groups:
  // destination, the two sources): optimised MIPS64 code forms %highest and
  // %higher in one register, %hi and %lo in another, and adds them.
  std::regex adds_constants{"[^\\s\\S]"};
  bool literal_pool = false;      // constants may sit as data words in the code (".word")
  // Where a jump may select from a run of branch instructions placed after
  // it, the distance from the jump to the run's first branch (0: it makes no
  // such tables). ARM code's `add pc, pc, rN, lsl #2` reads pc as its own
  // address plus 8: the branch between them is the out-of-range path's.
  unsigned branch_table_after_jump = 0;
  // The sizes of a base-relative table's entries (signed words added to
  // the GOT's or small-data base): n64 MIPS writes doublewords (.gpdword).
  std::vector<unsigned> base_relative_sizes = {4};
  std::vector<MaskRule> masks;
  RecordReturnRule record;
  // Calls that the platform's start-up puts into main itself (not the
  // program's own): left out wherever calls are counted or listed.
  std::vector<std::string> startup_calls;
  // Names of one register: each rule rewrites a part's name to the whole
  // register's (x86_64 %eax to %rax, AArch64 w3 to x3), so that a write of
  // either is seen as a write of the register.
  std::vector<std::pair<std::regex, std::string>> register_aliases;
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
