#include "isa_table.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace suite {
namespace {

std::regex re(const char* pattern) { return std::regex(pattern, std::regex::ECMAScript | std::regex::optimize); }

// A pattern that matches no instruction, for what an instruction set lacks.
std::regex never() { return re(R"([^\s\S])"); }

// AT&T syntax, shared by both x86 targets; only their registers differ.
Isa x86(const char* name) {
  Isa isa;
  isa.name = name;
  isa.destination_last = true;
  isa.call = re(R"(^(notrack |bnd )?call[lq]?\b)");
  isa.ret = re(R"(^((rep|repz|bnd) )?ret[lq]?\b)");
  isa.indirect_jump = re(R"(^(notrack |bnd )?jmp[lq]? \*)");
  isa.conditional_branch = re(R"(^(bnd )?j(?!mp)[a-z]+ [0-9a-f]+ <)");
  isa.jump = re(R"(^(bnd )?jmp[lq]? [0-9a-f]+ <)");
  isa.compare = re(R"(^(cmp|test)[bwlq]? )");
  isa.signed_condition = re(R"(^(j|set|cmov)(l|le|g|ge|s|ns|nge|nl|ng|nle)[bwlq]? )");
  isa.negate = re(R"(^neg[bwlq]? )");
  isa.zeroes = re(R"(^(?:xor[lq]? (%\w+),\1|mov[lq]? \$0x0,(%\w+))$)");
  isa.pops_into = re(R"(^pop[lq]? (%\w+)$)");
  isa.adds_immediate = re(R"(^add[lq]? \$(0x[0-9a-f]+|-?\d+),(%\w+)$)");
  isa.subtracts_from = re(R"(^sub[lq]? [^,]+,(%\w+)$)");
  isa.sign_extend_byte = re(R"(^(movsb[wlq]|movsx|cbtw|cbw) )");
  isa.stores = never();  // a store is an instruction whose last operand is in memory
  isa.all_operands_read = re(R"(^(cmp|test|push|call|jmp|j[a-z]+|bt)[bwlq]?\b)");
  isa.no_data_access = re(R"(^(lea|nop|cs|ds|data16|push|pop|leave|prefetch)[a-z0-9]*\b)");
  // An immediate, or an address that lea forms with no register at all.
  isa.absolute_immediates = {re(R"(\$0x([0-9a-f]+))"), re(R"(^lea[lq]? 0x([0-9a-f]+),%\w+$)")};
  isa.masks = {{re(R"(^and[bwlq]? \$(0x[0-9a-f]+),)"), MaskForm::immediate}};
  return isa;
}

Isa make_x86_64() {
  Isa isa = x86("x86_64");
  isa.non_data_base = re(R"(%(rsp|rbp|rip|esp|ebp)\b)");
  isa.stack_or_code_base = re(R"(^%(rsp|rip|esp)$)");
  isa.pic_base = re(R"(\(%rip\))");
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(%(rdi|edi|di|dil)\b)");
  isa.record.next_arg = re(R"(%(rsi|esi|si|sil)\b)");
  isa.record.result = re(R"(%(rax|eax|ax|al)\b)");
  isa.register_aliases = {{re(R"(^%e([a-z]{2})$)"), "%r$1"}, {re(R"(^%(r\d+)[dwb]$)"), "%$1"}};
  return isa;
}

// 64-bit Windows: the same instruction set, the platform's own calling
// convention (arguments in rcx, rdx, ...; an 8-byte record comes back in rax).
Isa make_x86_64_windows() {
  Isa isa = make_x86_64();
  isa.name = "x86_64-windows";
  isa.record.value_arg = re(R"(%(rcx|ecx|cx|cl)\b)");
  isa.record.next_arg = re(R"(%(rdx|edx|dx|dl)\b)");
  isa.startup_calls = {"__main"};  // mingw's start-up: runs the constructors on main's first line
  return isa;
}

Isa make_i386() {
  Isa isa = x86("i386");
  // %ebx holds the GOT's address in position-independent code.
  isa.non_data_base = re(R"(%(esp|ebp|ebx)\b)");
  isa.stack_or_code_base = re(R"(^%esp$)");
  isa.pic_base = re(R"(<__x86\.get_pc_thunk\.\w+>)");
  isa.record.convention = RecordConvention::hidden_pointer_popped;
  isa.record.popped_return = re(R"(^ret[lq]? \$0x4$)");
  return isa;
}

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
  isa.absolute_pairs = {{re(R"(^sethi %hi\((0x[0-9a-f]+)\), (%\w+)$)"), 2, 1, 0,
                         re(R"(^(?:or|add) (%\w+), (0x[0-9a-f]+|-?\d+), (%\w+)$)"), 3, 1, 2, Combine::add}};
  isa.masks = {{re(R"(^and %\w+, (0x[0-9a-f]+|\d+), %\w+$)"), MaskForm::immediate}};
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

Isa make_powerpc() {
  Isa isa;
  isa.name = "powerpc";
  isa.little_endian = false;
  isa.call = re(R"(^(bl|bla|bctrl|blrl)\b)");
  isa.ret = re(R"(^blr$)");
  isa.indirect_jump = re(R"(^bctr$)");
  isa.conditional_branch = re(R"(^(b(eq|ne|lt|le|gt|ge|so|ns|un|nu|dnz|dz)[-+]?|bc|bdnzf|bdnzt) )");
  isa.jump = re(R"(^b [0-9a-f]+ <)");
  isa.compare = re(R"(^f?cmp\w* )");
  isa.signed_condition = re(R"(^cmp[wd]?i? )");
  isa.negate = re(R"(^neg\.? )");
  isa.sign_extend_byte = re(R"(^extsb\.? )");
  isa.stores = re(R"(^st\w* )");
  isa.indexed_memory = re(R"(^(?:l[bhwd]\w*x|st[bhwd]\w*x|lf[sd]u?x|stf[sd]u?x) \w+,(r\d+),r\d+$)");
  isa.all_operands_read = re(R"(^(st\w*|f?cmp\w*|b\w*|mtctr|mtlr|tw\w*)\b)");
  isa.no_data_access = re(R"(^(dcb\w*|nop)\b)");
  // r1 is the stack, r31 the frame of unoptimised code, r30 the GOT pointer of PIC.
  isa.non_data_base = re(R"(\b(r1|r30|r31)\b)");
  isa.stack_or_code_base = re(R"(^r1$)");
  isa.pic_base = re(R"(^bcl 20,)");
  isa.absolute_pairs = {{re(R"(^lis (r\d+),(-?\d+)$)"), 1, 2, 16, re(R"(^addi (r\d+),(r\d+),(-?\d+)$)"), 1, 2, 3, Combine::add},
                        {re(R"(^lis (r\d+),(-?\d+)$)"), 1, 2, 16, re(R"(^ori (r\d+),(r\d+),(\d+)$)"), 1, 2, 3, Combine::add}};
  isa.masks = {{re(R"(^rlwinm\.? r\d+,r\d+,\d+,(\d+),(\d+)$)"), MaskForm::rotate_mask},
               {re(R"(^clrlwi\.? r\d+,r\d+,(\d+)$)"), MaskForm::clear_left},
               {re(R"(^andi\. r\d+,r\d+,(\d+)$)"), MaskForm::immediate}};
  // The 32-bit PowerPC Linux ABI returns every record in memory.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\br3\b)");
  isa.record.value_arg = re(R"(\br4\b)");
  return isa;
}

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
      {re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), 1, 2, 16, re(R"(^addiu (\w+),(\w+),(-?\d+)$)"), 1, 2, 3, Combine::add},
      {re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), 1, 2, 16, re(R"(^ori (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), 1, 2, 3,
       Combine::add}};
  isa.masks = {{re(R"(^andi \w+,\w+,(0x[0-9a-f]+|\d+)$)"), MaskForm::immediate}};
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
      {re(R"(^movw (\w+), #(\d+)$)"), 1, 2, 0, re(R"(^movt (\w+), #(\d+)$)"), 1, 1, 2, Combine::high_half}};
  isa.literal_pool = true;
  isa.branch_table_after_jump = 8;
  isa.masks = {{re(R"(^ands?(?:\.w)? \w+, \w+, #(0x[0-9a-f]+|\d+)$)"), MaskForm::immediate}};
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
  isa.absolute_pairs = {{re(R"(^mov ([xw]\d+), #(0x[0-9a-f]+)$)"), 1, 2, 0,
                         re(R"(^movk ([xw]\d+), #(0x[0-9a-f]+), lsl #16$)"), 1, 1, 2, Combine::high_half}};
  isa.literal_pool = true;
  isa.masks = {{re(R"(^ands? \w+, \w+, #(0x[0-9a-f]+|\d+)$)"), MaskForm::immediate}};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\b[xw]0\b)");
  isa.record.next_arg = re(R"(\b[xw]1\b)");
  isa.record.result = re(R"(\b[xw]0\b)");
  isa.register_aliases = {{re(R"(^w(\d+)$)"), "x$1"}};
  return isa;
}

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
      {re(R"(^lui (\w+),(0x[0-9a-f]+)$)"), 1, 2, 12, re(R"(^addi?w? (\w+),(\w+),(-?\d+)$)"), 1, 2, 3, Combine::add}};
  isa.masks = {{re(R"(^andi? \w+,\w+,(0x[0-9a-f]+|\d+)$)"), MaskForm::immediate}};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\ba0\b)");
  isa.record.next_arg = re(R"(\ba1\b)");
  isa.record.result = re(R"(\ba0\b)");
  return isa;
}

// Every table, by the name of its family.
const std::map<std::string, Isa>& tables() {
  static const std::map<std::string, Isa> all = [] {
    std::map<std::string, Isa> by_name;
    for (Isa isa : {make_sparc(), make_sparc64(), make_i386(), make_x86_64(), make_x86_64_windows(), make_powerpc(), make_mips(), make_mipsel(),
                    make_arm(), make_aarch64(), make_riscv64()})
      by_name.emplace(isa.name, std::move(isa));
    return by_name;
  }();
  return all;
}

// The family that a triple's CPU names, where it names one without doubt:
// a CPU field such as sparc64, whose code may be of more than one
// family, needs the target to declare its family.
struct TripleFamily {
  std::regex cpu;
  const char* family;
};

const std::vector<TripleFamily>& triple_families() {
  static const std::vector<TripleFamily> all = {
      {re("sparc"), "sparc"},    {re("i[3-6]86"), "i386"},       {re("x86_64"), "x86_64"},
      {re("powerpc"), "powerpc"}, {re("mips"), "mips"},  {re("mipsel"), "mipsel"},        {re("arm"), "arm"},
      {re("aarch64"), "aarch64"}, {re("riscv64"), "riscv64"}};
  return all;
}

}  // namespace

std::string isa_family(const TargetInfo& target) {
  if (!target.isa.empty()) return target.isa;
  const std::string cpu = target.triple.substr(0, target.triple.find('-'));
  const std::string system = target.triple.substr(std::min(cpu.size() + 1, target.triple.size()));
  for (const auto& t : triple_families()) {
    if (!std::regex_match(cpu, t.cpu)) continue;
    // A Windows target runs the same instructions under its own calling convention.
    if (std::string(t.family) == "x86_64" && (system.find("mingw") != std::string::npos ||
                                               system.find("windows") != std::string::npos))
      return "x86_64-windows";
    return t.family;
  }
  return "";
}

std::vector<std::string> isa_families() {
  std::vector<std::string> names;
  for (const auto& [name, isa] : tables()) names.push_back(name);
  return names;
}

const Isa& isa_of_family(const std::string& family) {
  auto it = tables().find(family);
  if (it == tables().end()) {
    std::string known;
    for (const auto& name : isa_families()) known += (known.empty() ? "" : ", ") + name;
    throw std::runtime_error("no instruction-set table for the family '" + family + "' (known: " + known + ")");
  }
  return it->second;
}

const Isa& isa_for(const TargetInfo& target) {
  const std::string family = isa_family(target);
  if (family.empty())
    throw std::runtime_error("target " + target.target + ": its triple " + target.triple +
                             " names no instruction-set family the harness knows; declare one as SUITE_ISA in its "
                             "preset, or add the family's table to harness/code/isa_table.cpp");
  return isa_of_family(family);
}

}  // namespace suite
