#include "families.h"

namespace suite {

Isa make_mips() {
  Isa isa;
  isa.name = "mips";
  isa.little_endian = false;
  isa.delay_slots = 1;
  isa.call = re(R"(^(jal|jalr|bal|jalx|jalrc|balc)\b)");
  isa.ret = re(R"(^jrc? ra$)");
  isa.indirect_jump = re(R"(^jrc? (?!ra$)\w+$)");
  isa.conditional_branch = re(R"(^(beq|bne|beqz|bnez|blez|bgtz|bltz|bgez|bc1t|bc1f)l? )");
  isa.jump = re(R"(^(b|j) [0-9a-f]+ <)");
  isa.compare = re(R"(^(slt|sltu|slti|sltiu) |^c\.\w+\.[sd] )");
  isa.signed_condition = re(R"(^(slt|slti|bltz|bgez|blez|bgtz)l? )");
  isa.negate = re(R"(^negu? |^subu? \w+,zero,)");
  isa.sign_extend_byte = re(R"(^(lb|seb) )");
  isa.stores = re(R"(^(sb|sh|sw|sd|swl|swr|swc1|sdc1) )");
  isa.all_operands_read = re(R"(^(sb|sh|sw|sd|swl|swr|swc1|sdc1|b[a-z0-9]*|j|jr|jal|jalr|teq|mtc1|mthi|mtlo)\b)");
  isa.no_data_access = re(R"(^(pref|nop|sync)\b)");
  // gp addresses the GOT; s8 is the frame of unoptimised code.
  isa.non_data_base = re(R"(\b(sp|s8|fp|gp)\b)");
  // Position-independent code finds the GOT from its own address, in t9.
  // The GOT's address from the function's own address, which arrives in t9.
  isa.pic_base = re(R"(^addu \w+,\w+,t9$)");
  isa.absolute_pairs = {
      {.high = re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^addiu (\w+),(\w+),(-?\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add},
      {.high = re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^ori (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^andi \w+,\w+,(0x[0-9a-f]+|\d+)$)"), .form = MaskForm::immediate}};
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\ba0\b)");
  isa.record.value_arg = re(R"(\ba1\b)");
  return isa;
}

// The same instructions stored little-endian: only the order of a
// table's bytes differs.
Isa make_mipsel() {
  Isa isa = make_mips();
  isa.name = "mipsel";
  isa.little_endian = true;
  return isa;
}

// 64-bit MIPS with the n64 ABI: the same branches and compares, with
// doubleword loads, stores and arithmetic (ld/sd, daddu, dsubu), the
// position-independent prologue's daddu of t9 for the GOT, and an address
// formed without the GOT in four parts (%highest, %higher, %hi, %lo), each
// added after the part before is shifted up by 16 (optimised: %highest and
// %higher shifted up by 32 and added to %hi and %lo). A record of up to 16
// bytes comes back in v0 (and v1), the first argument in a0.
Isa make_mips64() {
  Isa isa = make_mips();
  isa.name = "mips64";
  isa.negate = re(R"(^d?negu? |^d?subu? \w+,zero,)");
  isa.stores = re(R"(^(sb|sh|sw|sd|swl|swr|sdl|sdr|sc|scd|swc1|sdc1) )");
  isa.all_operands_read = re(
      R"(^(sb|sh|sw|sd|swl|swr|sdl|sdr|swc1|sdc1|b[a-z0-9]*|j|jr|jal|jalr|teq|tne|mtc1|dmtc1|mthi|mtlo)\b)");
  isa.pic_base = re(R"(^d?addu \w+,\w+,t9$)");
  isa.absolute_pairs = {
      {.high = re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^daddiu (\w+),(\w+),(-?\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add_wide}};
  isa.base_relative_sizes = {8};
  isa.mips64 = Mips64Quirks{
      .pic_base_holds_got = true,
      .shifts_constant = {{.pattern = re(R"(^dsll (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), .extra = 0},
                          {.pattern = re(R"(^dsll32 (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), .extra = 32}},
      .adds_constants = re(R"(^daddu (\w+),(\w+),(\w+)$)"),
  };
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\ba0\b)");
  isa.record.next_arg = re(R"(\ba1\b)");
  isa.record.result = re(R"(\bv0\b)");
  return isa;
}

Isa make_mips64el() {
  Isa isa = make_mips64();
  isa.name = "mips64el";
  isa.little_endian = true;
  return isa;
}

}  // namespace suite
