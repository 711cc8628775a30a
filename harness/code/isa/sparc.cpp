#include "families.h"

namespace suite {

Isa make_sparc() {
  Isa isa;
  isa.name = "sparc";
  isa.little_endian = false;
  isa.destination_last = true;
  isa.delay_slots = 1;
  isa.memory_open = '[';
  isa.call = re(R"(^call\b)");
  // A callee that returns a record returns past the caller's unimp word (+12).
  isa.ret = re(R"(^(ret|retl)$|^(return|jmpl?) %[io]7 \+ (8|12|0xc)$)");
  isa.indirect_jump = re(R"(^jmpl? (?!%[io]7 \+ (8|12|0xc)$)%)");
  isa.conditional_branch = re(
      R"(^(f?b(ne|nz|e|z|g|le|ge|l|gu|leu|cc|geu|cs|lu|pos|neg|vc|vs|u|ug|ul|lg|ue|uge|ule|o)|br(z|lez|lz|nz|gz|gez))(,a)?(,p[tn])? )");
  isa.jump = re(R"(^ba?(,a)?(,p[tn])? (%[ix]cc, )?[0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp|tst|btst|subcc|andcc|orcc|addcc)\b)");
  isa.signed_condition = re(R"(^b(g|le|ge|l|pos|neg)(,a)?(,p[tn])? |^br(z|lez|lz|nz|gz|gez)\b|^mov(g|le|ge|l|pos|neg) )");
  isa.negate = re(R"(^neg\b|^sub %g0, )");
  isa.zeroes = re(R"(^(?:mov %g0, |clr )(%\w+)$)");
  isa.subtracts_from = re(R"(^subc?c? (%\w+), %\w+, %\w+$)");
  isa.sign_extend_byte = re(R"(^ldsb\b|^sra %\w+, (24|0x18), )");
  isa.stores = re(R"(^(st[a-z]*|clr[bhx]?) .*\[)");
  isa.all_operands_read = re(R"(^(st[a-z]*|cmp|tst|btst|call|jmpl?|return|f?b[a-z]*)\b|^clr[bhx]? \[)");
  isa.no_data_access = re(R"(^(prefetch|nop)\b)");
  // %l7 holds the GOT's address in position-independent code.
  isa.non_data_base = re(R"(%(sp|fp|o6|i6|l7)\b)");
  isa.pic_base = re(R"(<__sparc_get_pc_thunk\.\w+>|^rd %pc\b)");
  isa.absolute_pairs = {
      {.high = re(R"(^sethi %hi\((0x[0-9a-f]+)\), (%\w+)$)"), .high_dest = 2, .high_value = 1, .shift = 0,
       .low = re(R"(^(?:or|add) (%\w+), (0x[0-9a-f]+|-?\d+), (%\w+)$)"), .low_dest = 3, .low_src = 1, .low_value = 2,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^and %\w+, (0x[0-9a-f]+|\d+), %\w+$)"), .form = MaskForm::immediate}};
  isa.record.convention = RecordConvention::size_word_after_call;
  isa.record.size_word = re(R"(^(?:unimp|illtrap) (0x[0-9a-f]+|\d+)$)");
  isa.record.skipping_return = re(R"(^(return|jmpl?) %i7 \+ (12|0xc)$)");
  return isa;
}

// 64-bit SPARC (V9): the instructions of the 32-bit table, read in the
// 64-bit ABI. %sp and %fp carry the stack bias (2047) but stay the stack and
// frame. A record of up to 32 bytes comes back in %o0..%o3 (two ints packed
// into %o0, the first in its upper half), so no unimp word follows a call
// and a callee returns to %i7 + 8 only. The callee finds its first argument
// in %i0 after its save (in %o0 if it is a leaf without one); the caller
// takes the record from %o0.
Isa make_sparc64() {
  Isa isa = make_sparc();
  isa.name = "sparc64";
  isa.ret = re(R"(^(ret|retl)$|^(return|jmpl?) %[io]7 \+ 8$)");
  isa.indirect_jump = re(R"(^jmpl? (?!%[io]7 \+ 8$)%)");
  // V9 adds moves on a register's sign (movrlz, movrgez, ...) to the
  // conditions on %icc and %xcc, and widens a byte in a 64-bit register
  // by shifting it to the top and back (sllx, srax 56).
  isa.signed_condition = re(
      R"(^b(g|le|ge|l|pos|neg)(,a)?(,p[tn])? |^br(z|lez|lz|nz|gz|gez)\b|^mov(g|le|ge|l|pos|neg) |^movr(lez|lz|gz|gez) )");
  isa.sign_extend_byte = re(R"(^ldsb\b|^sra %\w+, (24|0x18), |^srax %\w+, (56|0x38), )");
  isa.record = {};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(%[oi]0\b)");
  isa.record.next_arg = re(R"(%[oi]1\b)");
  isa.record.result = re(R"(%o0\b)");
  return isa;
}

}  // namespace suite
