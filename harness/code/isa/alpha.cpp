#include "families.h"

namespace suite {

// Alpha, as objdump names its registers (v0, t0-t12, s0-s5, fp, a0-a5, ra,
// gp, sp, zero). Operate instructions write their last operand, loads and
// lda/ldah their first. Each function that needs the GOT sets gp from its
// own address (t12 on entry, ra after a call); calls within the program
// are bsr past that pair, calls through the GOT jsr ra,(t12). A switch's
// table holds 32-bit offsets from gp (ldl, addq gp, jmp).
Isa make_alpha() {
  Isa isa;
  isa.name = "alpha";
  isa.destination_last = true;
  isa.call = re(R"(^(bsr|jsr|jsr_coroutine) )");
  isa.ret = re(R"(^ret\b)");
  isa.indirect_jump = re(R"(^jmp )");
  isa.conditional_branch = re(R"(^f?b(eq|ne|lt|le|gt|ge|lbc|lbs) )");
  isa.jump = re(R"(^br (zero,)?[0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp(eq|lt|le|ult|ule|bge)|cmpt(eq|lt|le|un)(/\w+)?) )");
  isa.signed_condition = re(R"(^(cmplt|cmple|blt|ble|bgt|bge|cmovlt|cmovle|cmovgt|cmovge) )");
  isa.negate = re(R"(^neg[lq](/v)? |^sub[lq](/v)? zero,)");
  // Without the byte-word extension a signed byte is loaded with ldq_u,
  // moved to the top by extqh and shifted down with its sign.
  isa.sign_extend_byte = re(R"(^sextb |^sra \w+,(0x38|56),)");
  isa.stores = re(R"(^(st[bwlq]|stq_u|st[lq]_c|st[sftg]) )");
  isa.all_operands_read = re(
      R"(^(st[bwlq]|stq_u|st[lq]_c|st[sftg]|f?b(eq|ne|lt|le|gt|ge|lbc|lbs)|br|bsr|jsr|jsr_coroutine|jmp|ret)\b)");
  // lda and ldah only add to a register; unop is ldq_u zero,0(sp).
  isa.no_data_access = re(R"(^(lda|ldah|jsr|jsr_coroutine|jmp|ret|unop|nop|fnop|wh64|wh64en|fetch|fetch_m)\b)");
  // fp is the frame of unoptimised code; gp addresses the GOT.
  isa.non_data_base = re(R"(\b(sp|fp|gp)\b)");
  isa.stack_or_code_base = re(R"(^sp$)");
  isa.pic_base = re(R"(^ldah gp,-?\d+\((t12|ra)\)$)");
  // A constant of up to 32 bits: ldah of the high part (from zero, which
  // objdump leaves out), lda of the low part added to it.
  isa.absolute_pairs = {
      {.high = re(R"(^ldah (\w+),(-?\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^lda (\w+),(-?\d+)\((\w+)\)$)"), .low_dest = 1, .low_src = 3, .low_value = 2,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^and \w+,(0x[0-9a-f]+|\d+),\w+$)"), .form = MaskForm::immediate}};
  // A record of two ints comes back in memory: the caller passes its
  // address in a0, and the first argument arrives in a1.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\ba0\b)");
  isa.record.value_arg = re(R"(\ba1\b)");
  isa.alpha = AlphaQuirks{
      .destination_first = re(R"(^(ld[bwlq]|ldbu|ldwu|ldq_u|ld[lq]_[lc]|ld[sftg]|lda|ldah) )"),
      .hinted_jump = re(R"(^(jsr|jsr_coroutine|jmp|ret) (\w+,)?\(\w+\),[0-9a-f]+ <)"),
      .own_base_high = re(R"(^ldah gp,(-?\d+)\(t12\)$)"),
      .own_base_low = re(R"(^lda gp,(-?\d+)\(gp\)$)"),
      .base_high = re(R"(^ldah (\w+),(-?\d+)\(gp\)$)"),
      .base_low = re(R"(^lda (\w+),(-?\d+)\((\w+)\)$)"),
  };
  return isa;
}

}  // namespace suite
