#include "families.h"

namespace suite {

Isa make_arm() {
  Isa isa;
  isa.name = "arm";
  isa.memory_open = '[';
  isa.code_address_mask = ~uint64_t{1};
  isa.symbolless_disassembly = {"-M", "force-thumb"};
  isa.call = re(R"(^(bl|blx)(\.[nw])? )");
  isa.ret = re(R"(^bx lr$|^pop(\.w)? \{.*\bpc\}$|^ldm\S* sp!?, \{.*\bpc\}$|^ldr(\.w)? pc, \[sp\])");
  isa.indirect_jump = re(R"(^(tbb|tbh) |^(add|mov)\w*(\.[nw])? pc, |^ldr\w*(\.[nw])? pc, \[(?!sp\])|^bx (?!lr$))");
  isa.conditional_branch = re(R"(^(b(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)(\.[nw])?|cbn?z) )");
  isa.jump = re(R"(^b(\.[nw])? [0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp|cmn|tst|teq)(\.[nw])? )");
  isa.signed_condition = re(R"(^b(ge|lt|gt|le|mi|pl)(\.[nw])? |^it[te]* (ge|lt|gt|le|mi|pl)$)");
  isa.negate = re(R"(^negs? |^rsbs?(\.[nw])? \w+, \w+, #0$)");
  isa.sign_extend_byte = re(R"(^(ldrsb|sxtb)(\.[nw])? )");
  isa.stores = re(R"(^(str\w*|stm\w*|push|vstr\w*|vpush|vstm\w*)(\.[nw])? )");
  isa.all_operands_read = re(
      R"(^(str\w*|stm\w*|push|vstr\w*|vpush|cmp|cmn|tst|teq|it[te]*|tbb|tbh|cbn?z|bl|blx|bx|b|b(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le))(\.[nw])?\b)");
  isa.no_data_access = re(R"(^(pld|nop)\b)");
  // r7 is the frame of unoptimised Thumb code, r11 that of ARM code.
  isa.non_data_base = re(R"(\b(sp|r7|r11|fp|pc)\b)");
  isa.stack_or_code_base = re(R"(^(sp|pc)$)");
  isa.pic_base = re(R"(^adds?(\.[nw])? \w+, (pc$|\w+, pc$|pc, ))");
  isa.absolute_pairs = {
      {.high = re(R"(^movw (\w+), #(\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 0,
       .low = re(R"(^movt (\w+), #(\d+)$)"), .low_dest = 1, .low_src = 1, .low_value = 2,
       .combine = Combine::high_half}};
  isa.literal_pool = true;
  isa.branch_tables = BranchTableRule{.after_jump = 8};
  isa.masks = {{.pattern = re(R"(^ands?(?:\.w)? \w+, \w+, #(0x[0-9a-f]+|\d+)$)"), .form = MaskForm::immediate}};
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\br0\b)");
  isa.record.value_arg = re(R"(\br1\b)");
  return isa;
}

Isa make_aarch64() {
  Isa isa;
  isa.name = "aarch64";
  isa.memory_open = '[';
  isa.call = re(R"(^(bl|blr) )");
  isa.ret = re(R"(^ret\b)");
  isa.indirect_jump = re(R"(^br )");
  isa.conditional_branch = re(R"(^(b\.\w+|cbn?z|tbn?z) )");
  isa.jump = re(R"(^b [0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp|cmn|tst|fcmpe?|ccmp|ccmn) )");
  isa.signed_condition =
      re(R"(^b\.(ge|lt|gt|le|mi|pl) |^(cset|csel|csinc|cinc|csetm|csneg) .*\b(ge|lt|gt|le|mi|pl)$|^tbn?z (w\w+, #31|x\w+, #63),)");
  isa.negate = re(R"(^negs? )");
  isa.zeroes = re(R"(^mov ([wx]\d+), (?:[wx]zr|#0x0|#0)$)");
  isa.subtracts_from = re(R"(^subs? \w+, ([wx]\d+), [wx]\d+$)");
  isa.sign_extend_byte = re(R"(^(ldrsb|sxtb) )");
  isa.stores = re(R"(^(str\w*|stp|stur\w*|stnp) )");
  isa.all_operands_read = re(R"(^(str\w*|stp|stur\w*|stnp|cmp|cmn|tst|fcmpe?|ccmp|ccmn|b|bl|blr|br|ret|cbn?z|tbn?z|b\.\w+)(\s|$))");
  isa.no_data_access = re(R"(^(prfm|nop)\b)");
  isa.non_data_base = re(R"(\b(sp|x29)\b)");
  isa.stack_or_code_base = re(R"(^sp$)");
  isa.pic_base = re(R"(^adrp? )");
  // The large code model's address: mov, then movk for the bits above 16.
  isa.absolute_pairs = {
      {.high = re(R"(^mov ([xw]\d+), #(0x[0-9a-f]+)$)"), .high_dest = 1, .high_value = 2, .shift = 0,
       .low = re(R"(^movk ([xw]\d+), #(0x[0-9a-f]+), lsl #16$)"), .low_dest = 1, .low_src = 1, .low_value = 2,
       .combine = Combine::high_half}};
  isa.literal_pool = true;
  isa.masks = {{.pattern = re(R"(^ands? \w+, \w+, #(0x[0-9a-f]+|\d+)$)"), .form = MaskForm::immediate}};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\b[xw]0\b)");
  isa.record.next_arg = re(R"(\b[xw]1\b)");
  isa.record.result = re(R"(\b[xw]0\b)");
  isa.register_aliases = {{re(R"(^w(\d+)$)"), "x$1"}};
  return isa;
}

}  // namespace suite
