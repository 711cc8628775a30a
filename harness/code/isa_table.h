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

// A pattern that matches no instruction: what a table leaves unset, for
// what its instruction set lacks.
std::regex never();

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

  std::regex call;                // direct or indirect call
  std::regex ret;                 // return to the caller
  std::regex indirect_jump;       // a jump through a register or table: not a return, not a call
  std::regex conditional_branch;
  std::regex jump;                // unconditional direct jump
  std::regex compare;             // an instruction that only compares (MIPS/RISC-V slt: sets 0 or 1)
  // A comparison with a constant that the generic reading (a marked
  // immediate, or the last operand) does not find: group 1 is the constant
  // (PA-RISC's "cmpib,>>= 6,r26,103a8 <main+0x30>", z/Architecture's compare
  // and branch "clijh %r0,5,3e <main+0x3e>", which names its target after it).
  std::regex compare_constant = never();
  std::regex signed_condition;    // a branch, compare or select that treats values as signed
  std::regex negate;
  // A negation written as a subtraction from zero: `zeroes` sets a register
  // to zero (group 1, or group 2 where the pattern has two ways), and
  // `subtracts_from` subtracts from a register (group 1) soon after.
  std::regex zeroes = never();
  std::regex subtracts_from = never();
  std::regex sign_extend_byte;    // a byte widened with its sign (loaded so, or extended after)
  // An instruction that cuts a register back to its low byte, zero-extended
  // (group 1: the register it reads), which undoes a widening with the sign.
  std::regex zero_extends_byte = never();
  std::regex stores;              // instructions whose memory operand is written
  // Instructions that address memory at two registers' sum without
  // brackets (PowerPC lbzx rD,rA,rB): group 1 is the base register.
  std::regex indexed_memory = never();
  // How code puts its own address in a register: after a call of the next
  // instruction, `pops_into` takes the return address into a register
  // (group 1), and `adds_immediate` (group 1: the value, group 2: the
  // register) moves it to the GOT's address (i386 PIC code).
  std::regex pops_into = never();
  std::regex adds_immediate = never();
  std::regex all_operands_read;   // instructions without a register destination (stores, compares, branches)
  std::regex no_data_access;      // memory-looking operands that are no data access (lea, nop, push of the frame)
  std::regex non_data_base;       // registers that address the stack, frame, code or GOT, not program data
  // Registers that address the stack or the code itself, whatever the
  // compiler makes of the others: no object's table is loaded through them.
  std::regex stack_or_code_base = never();
  // An instruction that puts a register plus a constant in another (group
  // 1: the source, group 2: the destination): where the source addresses
  // the stack or frame, so does the destination until it is written again
  // (PA-RISC's unoptimised code forms each frame slot's address so, with
  // "ldo 0(r3),ret0; ldo -24(ret0),ret0", before it stores there).
  std::regex derives_address = never();
  std::regex pic_base;            // an instruction that derives a base from the code's own address
                                  // (a call of a pc thunk is that, not a call of the program's)
  // Whether the register that a pic_base instruction writes holds the GOT's
  // address, as long as each later write of it adds to it: no load or store
  // through it reaches the program's data (n64 MIPS code keeps the GOT's
  // address in whichever register is free, not only in gp, where it needs
  // no gp of its own to preserve: an unoptimised leaf).
  bool pic_base_holds_got = false;

  std::vector<std::regex> absolute_immediates;  // group 1: a constant the instruction carries whole (hex)
  // group 1: a constant the instruction carries whole, in signed decimal
  // (m68k's "#-2147482584"), taken as its 32-bit pattern
  std::vector<std::regex> decimal_immediates;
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
  std::regex adds_constants = never();
  bool literal_pool = false;      // constants may sit as data words in the code (".word")
  // Tables of 8-byte entries, each added to the table's own address
  // (z/Architecture gcc's position-independent tables: lg, then b through
  // the table's address plus the entry).
  bool table_relative_doublewords = false;
  // 64-bit PowerPC: a doubleword constant built in one register, its high
  // word by lis/ori, shifted up by 32 (sldi, rldicr), its low word ored in
  // by oris/ori: every value an ori or oris completes is a constant formed.
  bool doubleword_constants = false;
  // Where a jump may select from a run of branch instructions placed after
  // it, the distance from the jump to the run's first branch (0: it makes no
  // such tables). ARM code's `add pc, pc, rN, lsl #2` reads pc as its own
  // address plus 8: the branch between them is the out-of-range path's.
  unsigned branch_table_after_jump = 0;
  // A jump through a table of 2-byte offsets that the code places right
  // after it, each the distance from the table's start to its target
  // (m68k's `jmp %pc@(table,%d0:w)`): group 1 is the table's address as
  // the disassembler names it. objdump reads such a table as instructions;
  // read_offset_tables (jump_tables.h) reads it as data (none: the family
  // makes no such tables).
  std::regex offset_table_jump = never();
  bool offset_tables = false;
  // An indirect jump that adds its register to its own address plus
  // relative_jump_base (SuperH braf: its address plus 4): a switch's table
  // then holds offsets from there.
  std::regex relative_jump = never();
  unsigned relative_jump_base = 0;
  // The load of such a table's entry just before the jump, group 1 the
  // entry's size as the load names it (b: a byte, w: a half-word, l: a
  // word; SuperH's mov.b @(r0,rN),rM).
  std::regex relative_table_load = never();
  // An instruction that puts an immediate in a register (group 1: the
  // value, group 2: the register), where a range test compares two
  // registers (SuperH: mov #5,r1, then cmp/hi r1,r4).
  std::regex sets_immediate = never();
  // A copy of one register into another (group 1: the source, group 2:
  // the destination), followed where a copy of the stack or frame address
  // addresses the frame.
  std::regex copies_register = never();
  // A load of a constant from a literal pool in the code, whose value the
  // disassembler writes in its comment (pool_value: group 1, hex).
  std::regex pool_load = never();
  std::regex pool_value = never();
  // Calls and jumps through a register that such a load set carry the
  // pool's word as their target (parse_objdump): a jump with a target is
  // then a jump to that place (a tail call), not a dispatch.
  bool pool_targets = false;
  // Whether a function's symbol may cover a traceback table after its
  // code (64-bit PowerPC: words of data that start with a zero word).
  bool traceback_tables = false;
  // A call that names no register (PowerPC bctrl, through the count
  // register) calls what this instruction moved there last: group 1 is the
  // general register moved (mtctr r12).
  std::regex call_register_move = never();
  // The sizes of a base-relative table's entries (signed words added to
  // the GOT's or small-data base): n64 MIPS writes doublewords (.gpdword).
  std::vector<unsigned> base_relative_sizes = {4};
  std::vector<MaskRule> masks;
  // A mask kept in a register: `register_mask` ands the index with a
  // register (group 1), which `register_constant` set to a constant
  // (group 1: the value, group 2: the register) just before.
  std::regex register_mask = never();
  std::regex register_constant = never();
  // The size of each entry of such a run: 4 where each is one branch, 8
  // where each branch has its delay slot beside it (PA-RISC's blr, which
  // selects the index times 8 bytes past its own address plus 8).
  unsigned branch_table_entry_size = 4;
  std::regex branch_table_jump{"^"};  // the jumps that select from such a run (default: any indirect jump)
  // Import stubs that the disassembler names after no symbol (PA-RISC's
  // linker puts them at the start of .text): a stub that starts with
  // `import_stub_high` (group 1: a high part) and goes on with
  // `import_stub_low` (group 1: a low part) loads the import's slot at the
  // value of the symbol `import_stub_base` plus both parts ("": none).
  std::string import_stub_base;
  std::regex import_stub_high = never();
  std::regex import_stub_low = never();
  // Where the family writes its destination last (destination_last), the
  // instructions that write their first operand all the same (Alpha's loads
  // and lda/ldah: `ldl t0,16(fp)`, while `addl t0,0x1,t1` writes t1).
  std::regex destination_first = never();
  // Jumps through a register after which the disassembler prints an
  // address that is only a hint for the branch predictor (Alpha's
  // `jsr ra,(t12),120000470 <main+0x40>`), not where the jump goes.
  std::regex hinted_jump = never();
  // Where the ABI keeps a GOT pointer that a function sets from its own
  // address as it starts (Alpha: `ldah gp,2(t12)` then `lda gp,31712(gp)`,
  // t12 holding the function's address): the two instructions, the value of
  // each in group 1, the first's shifted left by 16. A caller that shares
  // the GOT calls past them, at the function's address plus 8.
  std::regex own_base_high = never(), own_base_low = never();
  // An address formed from that pointer: a high part added to it (group 1:
  // the destination, group 2: the value, shifted left by 16), then a low
  // part (group 1: the destination, group 2: the value, group 3: the source).
  std::regex base_high = never(), base_low = never();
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
