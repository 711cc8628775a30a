#include "families.h"

namespace suite {

// 64-bit z/Architecture in objdump's syntax: %rN registers, the
// destination first, memory as displacement(index,base). The condition
// code of a compare is signed or unsigned by the instruction (c, ch, cr ...
// against cl, clfi, clr ...; a load and test compares its value with zero
// as signed), not by the branch that reads it.
Isa make_s390x() {
  // The condition suffixes of objdump's extended branch mnemonics, and of a
  // compare and branch.
  const std::string cond = "(?:o|h|p|nle|l|m|nhe|lh|ne|nz|e|z|nlh|he|nl|nm|le|nh|np|no)";
  const std::string compare_cond = "(?:h|l|e|ne|lh|nh|nl|he|le)?";
  // Compares that only set the condition code, the compare and branch
  // (cij, clgrj ...) and the compare and trap among them.
  const std::string compares =
      "c|cy|cr|cg|cgr|cgf|cgfr|ch|chy|chi|cgh|cghi|chsi|cghsi|chhsi|cfi|cgfi|crl|cgrl|cgfrl|chrl|cghrl|"
      "cl|cly|clr|clg|clgr|clgf|clgfr|clfi|clgfi|cli|cliy|clhhsi|clfhsi|clghsi|clrl|clgrl|clgfrl|clhrl|clghrl|"
      "clc|clm|clmy|cebr|cdbr|cxbr|ceb|cdb|kebr|kdbr|keb|kdb|tm|tmy|tmll|tmlh|tmhl|tmhh|tml|tmh|"
      "(?:c|cg|cl|clg)[ri]j" + compare_cond + "|(?:c|cg|cl|clg)[ri]t" + compare_cond + "|clfit" + compare_cond +
      "|clgit" + compare_cond;
  const std::string load_and_test = "ltr|ltgr|ltgfr|lt|ltg|ltgf|ltebr|ltdbr";
  Isa isa;
  isa.name = "s390x";
  isa.little_endian = false;
  isa.index_before_base = true;
  isa.call = re(R"(^(brasl?|basr?|balr?) %r\d+,)");
  isa.ret = re(R"(^br %r14$)");
  // A branch through a register other than the return address's, or to a
  // computed address (gcc's switch: b 0(%r2,%r1)).
  isa.indirect_jump = re(R"(^br %r(?:[0-9]|1[0-35])$|^bi? -?\d*\(%r\d+(?:,%r\d+)?\)$)");
  isa.conditional_branch =
      re("^(?:j|jg)" + cond + " |^(?:brc|brcl|brct|brctg|brcth|brxh|brxhg|brxle|brxlg|jct|jctg|jxh|jxhg|jxle|jxleg) |"
         "^(?:c|cg|cl|clg)[ri]j" + compare_cond + " |^b" + cond + "r? ");
  isa.jump = re(R"(^(j|jg) [0-9a-f]+ <)");
  isa.compare = re("^(?:" + compares + "|" + load_and_test + ") ");
  isa.compare_constant = re(R"(^(?:c|cg|cl|clg)ij\w* %r\d+,(-?\d+),)");
  isa.signed_condition =
      re("^(?:c|cy|cr|cg|cgr|cgf|cgfr|ch|chy|chi|cgh|cghi|chsi|cghsi|chhsi|cfi|cgfi|crl|cgrl|cgfrl|chrl|cghrl|"
         "(?:c|cg)[ri]j" + compare_cond + "|(?:c|cg)[ri]t" + compare_cond + "|" + load_and_test + ") ");
  isa.negate = re(R"(^(lcr|lcgr|lcgfr) )");
  isa.sign_extend_byte = re(R"(^(lb|lgb|lbr|lgbr|lbh) )");
  isa.stores = re(R"(^(st[a-z]*|mv[a-z]*|xc|nc|oc|ni|oi|xi|niy|oiy|xiy|asi|agsi|alsi|algsi) )");
  isa.all_operands_read = re("^(?:st[a-z]*|mv[a-z]*|xc|nc|oc|ni|oi|xi|niy|oiy|xiy|asi|agsi|" + compares +
                             "|j[a-z]*|b|br|bi|bc|bcr|b" + cond + "r?|brasl?|basr?|brcl?)(?:\\s|$)");
  // Address arithmetic, prefetches, branches and shifts by a
  // displacement(base) amount: memory-looking operands that read no data.
  isa.no_data_access = re(
      R"(^(la|lay|lae|laey|larl|nop|nopr|pfd|pfdrl|b|bi|bc|bas|bal|ex|exrl|sll|srl|sla|sra|sllg|srlg|slag|srag|sllk|srlk|slak|srak|rll|rllg)(\s|$))");
  // %r15 is the stack pointer, %r11 the frame of unoptimised code, %r12
  // the ABI's GOT pointer (larl %r12,_GLOBAL_OFFSET_TABLE_ where code keeps one).
  isa.non_data_base = re(R"(%r(11|12|15)\b)");
  isa.stack_or_code_base = re(R"(^%r15$)");
  // Every address of code or data is formed relative to the instruction
  // (larl), or loaded from the GOT through such an address.
  isa.pic_base = re(R"(^(larl|lgrl|lrl|lgfrl|llgfrl) )");
  isa.table_relative_doublewords = true;
  // A 32-bit constant in halves: llilh loads the upper half (zeroing the
  // rest), iill or oill puts the lower half into the same register.
  // objdump prints both in decimal.
  isa.absolute_pairs = {
      {.high = re(R"(^llilh (%r\d+),(\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^(?:iill|oill) (%r\d+),(\d+)$)"), .low_dest = 1, .low_src = 1, .low_value = 2,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^nilf %r\d+,(\d+)$)"), .form = MaskForm::immediate},
               {.pattern = re(R"(^risbgn?z %r\d+,%r\d+,(\d+),(\d+),\d+$)"), .form = MaskForm::selected_bits}};
  // The s390x ELF ABI returns every record in memory: the caller passes
  // where in %r2, and the first real argument comes in %r3.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(%r2\b)");
  isa.record.value_arg = re(R"(%r3\b)");
  return isa;
}

}  // namespace suite
