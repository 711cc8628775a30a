#include "families.h"

namespace suite {

// Motorola 68k as objdump prints it (MIT syntax): the destination last,
// a memory operand marked by '@' after its address register ("%fp@(8)",
// "%a0@+", "%sp@-", "%pc@(...,%d0:l)"), a size suffix on the mnemonic
// (movel, cmpw, bnes) and immediates in decimal ("#-2147482584").
Isa make_m68k() {
  Isa isa;
  isa.name = "m68k";
  isa.little_endian = false;
  isa.destination_last = true;
  isa.memory_open = '@';
  isa.memory_to_memory = true;
  isa.call = re(R"(^(jsr|bsr[swl]?)\b)");
  isa.ret = re(R"(^(rts|rtd|rtr)\b)");
  isa.indirect_jump = re(R"(^jmp %)");
  isa.conditional_branch = re(R"(^(b(hi|ls|cc|cs|ne|eq|vc|vs|pl|mi|ge|lt|gt|le)[swl]?|db(t|f|ra|hi|ls|cc|cs|ne|eq|vc|vs|pl|mi|ge|lt|gt|le)w?|fb\w+) )");
  isa.jump = re(R"(^(bra[swl]?|jmp) [0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp[ai]?[bwl]?|cmpm[bwl]?|tst[bwl]?|btst[bl]?|fcmp\w*|ftst\w*) )");
  isa.signed_condition = re(R"(^(b|s|db)(ge|lt|gt|le|mi|pl)[swl]? )");
  isa.negate = re(R"(^neg[bwl]? )");
  isa.sign_extend_byte = re(R"(^(extbl|extw) )");
  // A store is an instruction whose last operand is in memory; these
  // write their one memory operand.
  isa.stores = re(R"(^(clr[bwl]?|neg[bwl]?|not[bwl]?|s(t|f|hi|ls|cc|cs|ne|eq|vc|vs|pl|mi|ge|lt|gt|le)) [^,]*@)");
  isa.all_operands_read = re(
      R"(^(cmp\w*|tst[bwl]?|btst[bl]?|ftst\w*|fcmp\w*|b(ra|sr|hi|ls|cc|cs|ne|eq|vc|vs|pl|mi|ge|lt|gt|le)[swl]?|db\w+|jsr|jmp|pea|rts)\b)");
  // A register pushed on the stack or popped from it (a callee's saved
  // registers, a call's arguments) is no data access, as x86's push and pop.
  isa.no_data_access = re(R"(^(lea|pea|nop|link[wl]?|unlk|jsr|jmp)\b|^movem?l %[ad]\d[^,]*,%sp@-$|^movem?l %sp@\+,%[ad]\d\S*$)");
  // %fp (a6) is the frame, %sp (a7) the stack, %a5 the GOT of PIC code.
  isa.non_data_base = re(R"(%(sp|fp|a5|a6|a7|pc)\b)");
  isa.stack_or_code_base = re(R"(^%(sp|a7|pc)$)");
  isa.pic_base = re(R"(^lea %pc@\()");
  // A 32-bit constant sits whole in the instruction: an absolute address
  // operand, or an immediate (M68kQuirks::decimal_immediates).
  isa.absolute_immediates = {re(R"(^(?:pea|lea|jsr|movel|moveal) ([0-9a-f]+) <)")};
  isa.masks = {{.pattern = re(R"(^and[i]?[bwl]? #(\d+),%d\d$)"), .form = MaskForm::immediate}};
  isa.m68k = M68kQuirks{
      .decimal_immediates = {re(R"(#(-?\d+)\b)")},
      // gcc's switch: `movew %pc@(T,%d0:l),%d0; jmp %pc@(T,%d0:w)` with the
      // table T of offsets from T right after the jump.
      .offset_table_jump = re(R"(^jmp %pc@\([0-9a-f]+ <[^>]*>,%[ad]\d:[wl]\)$)"),
      .register_mask = re(R"(^and[bwl]? (?:(%d\d)|[^,]+),(%d\d)$)"),
      .register_constant = re(R"(^moveq #(-?\d+),(%d\d)$)"),
  };
  // A record of two ints comes back in %d0 and %d1; the arguments are on
  // the stack, and a record returned in memory would have its address in
  // %a1, which such a callee must not read.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(^%(fp|a6)@\(8\)$|^%(sp|a7)@\(4\)$)");
  isa.record.next_arg = re(R"(^%a1$|^%a1@)");
  isa.record.result = re(R"(^%d0$)");
  return isa;
}

}  // namespace suite
