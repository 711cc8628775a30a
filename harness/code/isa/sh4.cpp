#include "families.h"

namespace suite {

// SuperH SH-4 (little-endian), as GNU objdump writes it: operands source
// first, memory operands opened by '@' ("@r4", "@(8,r15)", "@(r0,r4)",
// "@-r15"), one delay slot after every delayed branch. Constants and
// addresses too wide for an 8-bit immediate are loaded from a literal pool
// in the code ("mov.l 40062c <main+0x14c>,r1 ! 47ffcc <__environ>"), whose
// word objdump shows after the '!'.
Isa make_sh4() {
  Isa isa;
  isa.name = "sh4";
  isa.destination_last = true;
  isa.delay_slots = 1;
  isa.memory_open = '@';
  isa.call = re(R"(^(jsr|bsr|bsrf) )");
  isa.ret = re(R"(^rts$)");
  // jmp @rN, and braf rN, which jumps to its own address plus 4 plus rN.
  isa.indirect_jump = re(R"(^(jmp @r\d+|braf r\d+)$)");
  isa.sets_immediate = re(R"(^mov #(\d+),(r\d+)$)");
  isa.copies_register = re(R"(^mov (r\d+),(r\d+)$)");
  isa.adds_immediate = re(R"(^add #(-?\d+),(r\d+)$)");
  isa.conditional_branch = re(R"(^b[tf](\.s|/s)? [0-9a-f]+ <)");
  isa.jump = re(R"(^bra [0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp/(eq|hs|ge|hi|gt|pz|pl|str)|tst|fcmp/(eq|gt)) )");
  // The signed comparisons; cmp/hs and cmp/hi compare without sign.
  isa.signed_condition = re(R"(^cmp/(ge|gt|pz|pl) )");
  isa.negate = re(R"(^negc? )");
  // A byte loaded from memory is widened with its sign; exts.b widens one
  // in a register.
  isa.sign_extend_byte = re(R"(^(exts\.b r\d+,r\d+|mov\.b @[^,]*(,[^,)]+\))?,r\d+)$)");
  isa.zero_extends_byte = re(R"(^extu\.b (r\d+),r\d+$)");
  isa.stores = re(R"(^(mov\.[bwl]|fmov(\.[sd])?|sts\.l|stc\.l|movca\.l) [^@,][^,]*,@)");
  isa.all_operands_read = re(R"(^(mov\.[bwl] [^@,][^,]*,@|fmov(\.[sd])? [^@,][^,]*,@|sts\.l|stc\.l|cmp/\w+|tst|fcmp/\w+|jsr|jmp|braf|bsrf|bra|bsr|bt|bf|bt\.s|bf\.s|lds|lds\.l|ldc|ldc\.l)\b)");
  // jsr @rN and jmp @rN name the register that holds where they go.
  isa.no_data_access = re(R"(^(pref|ocbi|ocbp|ocbwb|nop|jsr|jmp)\b)");
  // r15 is the stack, r14 the frame of unoptimised code, r12 the GOT's
  // address in position-independent code.
  isa.non_data_base = re(R"(\b(r15|r14|r12|gbr)\b)");
  isa.stack_or_code_base = re(R"(^(r15|pc)$)");
  // Position-independent code adds the GOT's distance to an address mova
  // forms from its own.
  isa.pic_base = re(R"(^mova )");
  isa.literal_pool = true;
  isa.sh4 = Sh4Quirks{
      // A 32-bit constant from the literal pool: objdump writes the word
      // after the '!'.
      .pool_load = re(R"(^mov\.l [0-9a-f]+ <[^>]*>,r\d+$)"),
      .pool_value = re(R"(^! ([0-9a-f]+)\b)"),
      // braf rN jumps to its own address plus 4 plus rN.
      .relative_jump = re(R"(^braf r\d+$)"),
      .relative_jump_base = 4,
      .relative_table_load = re(R"(^mov\.([bwl]) @\(r0,r\d+\),r\d+$)"),
  };
  isa.masks = {{.pattern = re(R"(^and #(0x[0-9a-f]+|\d+),r0$)"), .form = MaskForm::immediate}};
  // A record of two ints comes back in r0 and r1; the argument arrives in r4.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\br4\b)");
  isa.record.next_arg = re(R"(\br5\b)");
  isa.record.result = re(R"(\br0\b)");
  return isa;
}

}  // namespace suite
