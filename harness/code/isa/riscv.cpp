#include "families.h"

namespace suite {

Isa make_riscv64() {
  Isa isa;
  isa.name = "riscv64";
  isa.call = re(R"(^(jal|jalr) )");
  isa.ret = re(R"(^ret$|^jr ra$)");
  isa.indirect_jump = re(R"(^jr (?!ra$))");
  isa.conditional_branch = re(R"(^(beq|bne|blt|bge|bltu|bgeu|beqz|bnez|blez|bgez|bltz|bgtz|bgt|ble|bgtu|bleu) )");
  isa.jump = re(R"(^j [0-9a-f]+ <)");
  isa.compare = re(R"(^(slt|sltu|slti|sltiu|seqz|snez|sltz|sgtz|feq\.\w|flt\.\w|fle\.\w) )");
  isa.signed_condition = re(R"(^(blt|bge|bltz|bgez|blez|bgtz|bgt|ble|slt|slti|sltz|sgtz) )");
  isa.negate = re(R"(^negw? )");
  isa.zeroes = re(R"(^(?:li (\w+),0|mv (\w+),zero)$)");
  isa.subtracts_from = re(R"(^subw? \w+,(\w+),\w+$)");
  isa.sign_extend_byte = re(R"(^(lb|sext\.b) )");
  isa.stores = re(R"(^(sb|sh|sw|sd|fsw|fsd) )");
  isa.all_operands_read = re(
      R"(^(sb|sh|sw|sd|fsw|fsd|beq|bne|blt|bge|bltu|bgeu|beqz|bnez|blez|bgez|bltz|bgtz|bgt|ble|bgtu|bleu|j|jr|jal|jalr|ret)(\s|$))");
  isa.no_data_access = re(R"(^(nop|fence)\b)");
  isa.non_data_base = re(R"(\b(sp|s0|fp|gp)\b)");
  isa.stack_or_code_base = re(R"(^sp$)");
  isa.pic_base = re(R"(^auipc )");
  isa.absolute_pairs = {
      {.high = re(R"(^lui (\w+),(0x[0-9a-f]+)$)"), .high_dest = 1, .high_value = 2, .shift = 12,
       .low = re(R"(^addi?w? (\w+),(\w+),(-?\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^andi? \w+,\w+,(0x[0-9a-f]+|\d+)$)"), .form = MaskForm::immediate}};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\ba0\b)");
  isa.record.next_arg = re(R"(\ba1\b)");
  isa.record.result = re(R"(\ba0\b)");
  return isa;
}

}  // namespace suite
