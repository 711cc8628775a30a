#include "families.h"

namespace suite {

// PA-RISC 1.1 as GNU objdump prints it: destination last, numbers in hex
// without "0x", completers joined to the mnemonic by commas ("cmpib,>>=,n").
// A branch has one delay slot, which ",n" nullifies (skips) where the
// branch is taken (always, for an unconditional one).
Isa make_hppa() {
  Isa isa;
  isa.name = "hppa";
  isa.little_endian = false;
  isa.destination_last = true;
  isa.delay_slots = 1;
  isa.bare_hex_numbers = true;
  // A branch that links a register calls: rp for the program's functions,
  // r31 for the millicode ($$dyncall, $$divU, ...) and the external ble;
  // "b,l X,r0" links nothing and is a jump.
  isa.call = re(R"(^(b,l|bl|b,l,n|bl,n) [0-9a-f]+ <[^>]*>,(?!r0$)\w+$|^(ble|be,l)(,n)? |^bve,l(,n)? |^blr(,n)? \w+,(?!r0$)\w+$)");
  isa.ret = re(R"(^bv(,n)? r0\((rp|r2)\)$|^bve(,n)? \((rp|r2)\)$)");
  isa.indirect_jump = re(R"(^bv(,n)? (?!r0\((rp|r2)\)$)\w+\(\w+\)$|^bve(,n)? \((?!rp\)|r2\))\w+\)$|^be(,n)? |^blr(,n)? \w+,r0$)");
  isa.conditional_branch = re(R"(^(cmpi?b|comi?b[tf]?|addi?b[tf]?|movi?b|bb|bvb)(,[^ ]*)? )");
  isa.jump = re(R"(^(b,l|bl)(,n)? [0-9a-f]+ <[^>]*>,r0$|^b(,n)? [0-9a-f]+ <)");
  // The compare-and-branch instructions compare as well as branch; cmpclr
  // compares and nullifies the next instruction.
  isa.compare = re(R"(^(cmpi?b|comi?b[tf]?|cmpi?clr|comi?clr)(,|\s))");
  isa.compare_constant = re(R"(^(?:cmpib|comib[tf]?|cmpiclr|comiclr)(?:,\S*)? ([0-9a-f]+),)");
  // <, <=, > and >= compare signed (<<, <<=, >>, >>= unsigned); a branch on
  // bit 0, the sign, tests a signed value.
  isa.signed_condition = re(
      R"(^(cmpi?b|comi?b[tf]?|cmpi?clr|comi?clr|addi?b[tf]?|movi?b|sub\w*|addi?\w*)(,[a-z]+)?,(<|<=|>|>=)(,n)? |^bb,(<|>=)(,n)? \w+,0,)");
  isa.negate = re(R"(^sub r0,\w+,\w+$|^subi 0,\w+,\w+$)");
  isa.zeroes = re(R"(^(?:copy r0,(\w+)|ldi 0,(\w+))$)");
  isa.subtracts_from = re(R"(^sub (\w+),\w+,\w+$)");
  // ldb loads a byte with zeros above it: only an extract widens with the sign.
  isa.sign_extend_byte = re(R"(^(extrw,s|extrs) \w+,31,8,\w+$)");
  isa.stores = re(R"(^f?st[a-z]*(,[a-z]+)* )");
  isa.all_operands_read = re(R"(^(f?st[a-z]*|cmpi?b|comi?b[tf]?|bb|bvb|b|bl|bv|bve|be|ble|blr)(,|\s|$))");
  // ldo only adds its displacement to a register; bv and be address code.
  isa.no_data_access = re(R"(^(ldo|ldil|addil|nop|bv|bve|be|ble|sync|fdc|fic|pdc)(,|\s|$))");
  // sp (r30) is the stack, growing upwards; r3 the frame of unoptimised
  // code; dp (r27) the global data pointer.
  isa.non_data_base = re(R"(\b(sp|r30|r3|dp|r27)\b)");
  isa.stack_or_code_base = re(R"(^(sp|r30)$)");
  isa.derives_address = re(R"(^(?:ldo -?[0-9a-f]+\(|copy )(\w+)\)?,(\w+)$)");
  // Position-independent code reaches its GOT through r19, which its caller
  // sets (a function pointer's descriptor carries it); a "b,l .+8,rN" puts
  // the code's own address in rN.
  isa.pic_base = re(R"(^addil \S+,r19,r1$|^mfia )");
  // ldil puts bits 31..11 of a constant in a register (as their value, the
  // low bits clear), ldo adds the low 11 bits.
  isa.absolute_pairs = {
      {.high = re(R"(^ldil L%(?:0x)?([0-9a-f]+),(\w+)$)"), .high_dest = 2, .high_value = 1, .shift = 0,
       .low = re(R"(^ldo (-?(?:0x)?[0-9a-f]+)\((\w+)\),(\w+)$)"), .low_dest = 3, .low_src = 2, .low_value = 1,
       .combine = Combine::add}};
  // blr rN,r0 jumps to its own address plus 8 plus rN times 8: a run of
  // branches, each with its delay slot.
  isa.branch_tables = BranchTableRule{.after_jump = 8, .entry_size = 8, .jump = re(R"(^blr(,n)? )")};
  isa.masks = {{.pattern = re(R"(^(?:extrw,u|extru) \w+,31,(\d+),\w+$)"), .form = MaskForm::low_bits}};
  // An import stub: addil L%H,dp,r1 (r19 in position-independent code,
  // which holds the same $global$), ldo L(r1),r22, then a load of the slot
  // and a jump through it.
  isa.hppa = HppaQuirks{
      .import_stub_base = "$global$",
      .import_stub_high = re(R"(^addil L%(?:0x)?([0-9a-f]+),(?:dp|r19),r1$)"),
      .import_stub_low = re(R"(^ldo (-?(?:0x)?[0-9a-f]+)\(r1\),r22$)"),
  };
  // A record of up to 64 bits comes back in ret0 (r28) and ret1 (r29); a
  // larger one is written where r28 points as the call is made.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\b(r26|arg0)\b)");
  isa.record.next_arg = re(R"(\b(r25|arg1)\b)");
  isa.record.result = re(R"(\b(ret0|r28)\b)");
  return isa;
}

}  // namespace suite
