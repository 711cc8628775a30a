#include "isa_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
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

// 64-bit PowerPC, ELFv1 (big-endian): the 32-bit family's instructions
// with doubleword loads and stores, 64-bit rotates for masks, and the TOC
// in r2 through which the code reaches its data, the GOT and other
// functions' descriptors.
Isa make_powerpc64() {
  Isa isa = make_powerpc();
  isa.name = "powerpc64";
  isa.traceback_tables = true;
  isa.doubleword_constants = true;
  isa.call_register_move = re(R"(^mtctr (r\d+)$)");
  // A conditional return (beqlr cr7) returns as blr does.
  isa.ret = re(R"(^blr$|^b(eq|ne|lt|le|gt|ge|so|ns)lr[-+]?( cr\d)?$)");
  isa.sign_extend_byte = re(R"(^extsb\.? )");
  isa.all_operands_read = re(R"(^(st\w*|f?cmp\w*|b\w*|mtctr|mtlr|tw\w*|td\w*)\b)");
  // r1 is the stack, r31 the frame of unoptimised code, r2 the TOC.
  isa.non_data_base = re(R"(\b(r1|r2|r31)\b)");
  isa.stack_or_code_base = re(R"(^r[12]$)");
  // Addresses are formed from the TOC pointer (r2), which the ABI keeps
  // pointing into the program's own image wherever it is loaded: a TOC
  // entry loaded, or the TOC plus a high part (-mcmodel=medium).
  isa.pic_base = re(R"(^addis r\d+,r2,-?\d+$|^ld r\d+,-?\d+\(r2\)$|^bcl 20,)");
  // rldicl with no rotation (printed clrldi) keeps the low 64 - n bits;
  // rldic shifts left and keeps the bits below the cleared ones (an index
  // masked and scaled in one: rldic r3,r3,2,59 is (r3 & 7) << 2).
  isa.masks = {{re(R"(^rlwinm\.? r\d+,r\d+,\d+,(\d+),(\d+)$)"), MaskForm::rotate_mask},
               {re(R"(^clrlwi\.? r\d+,r\d+,(\d+)$)"), MaskForm::clear_left},
               {re(R"(^clrldi\.? r\d+,r\d+,(\d+)$)"), MaskForm::clear_left_64},
               {re(R"(^rldicl\.? r\d+,r\d+,0,(\d+)$)"), MaskForm::clear_left_64},
               {re(R"(^rldic\.? r\d+,r\d+,(\d+),(\d+)$)"), MaskForm::shift_clear_left_64},
               {re(R"(^andi\. r\d+,r\d+,(\d+)$)"), MaskForm::immediate}};
  // ELFv1 returns every record in memory, through a pointer in r3.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\br3\b)");
  isa.record.value_arg = re(R"(\br4\b)");
  return isa;
}

// 64-bit PowerPC, ELFv2 (little-endian): the same instructions; a function
// sets up its TOC from its own address (addis r2,r12 at its global entry),
// and a record of up to 16 bytes comes back in r3 and r4.
Isa make_powerpc64le() {
  Isa isa = make_powerpc64();
  isa.name = "powerpc64le";
  isa.little_endian = true;
  isa.pic_base = re(R"(^addis r\d+,r(2|12),-?\d+$|^ld r\d+,-?\d+\(r2\)$|^bcl 20,)");
  isa.record = {};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\br3\b)");
  isa.record.next_arg = re(R"(\br4\b)");
  isa.record.result = re(R"(\br3\b)");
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
  isa.pic_base_holds_got = true;
  isa.absolute_pairs = {
      {re(R"(^lui (\w+),(0x[0-9a-f]+|\d+)$)"), 1, 2, 16, re(R"(^daddiu (\w+),(\w+),(-?\d+)$)"), 1, 2, 3,
       Combine::add_wide}};
  isa.shifts_constant = {{re(R"(^dsll (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), 0},
                         {re(R"(^dsll32 (\w+),(\w+),(0x[0-9a-f]+|\d+)$)"), 32}};
  isa.adds_constants = re(R"(^daddu (\w+),(\w+),(\w+)$)");
  isa.base_relative_sizes = {8};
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
  // gcc's switch: `movew %pc@(T,%d0:l),%d0; jmp %pc@(T,%d0:w)` with the
  // table T of offsets from T right after the jump.
  isa.offset_tables = true;
  isa.offset_table_jump = re(R"(^jmp %pc@\([0-9a-f]+ <[^>]*>,%[ad]\d:[wl]\)$)");
  // A 32-bit constant sits whole in the instruction: an immediate, or an
  // absolute address operand.
  isa.decimal_immediates = {re(R"(#(-?\d+)\b)")};
  isa.absolute_immediates = {re(R"(^(?:pea|lea|jsr|movel|moveal) ([0-9a-f]+) <)")};
  isa.masks = {{re(R"(^and[i]?[bwl]? #(\d+),%d\d$)"), MaskForm::immediate}};
  isa.register_mask = re(R"(^and[bwl]? (?:(%d\d)|[^,]+),(%d\d)$)");
  isa.register_constant = re(R"(^moveq #(-?\d+),(%d\d)$)");
  // A record of two ints comes back in %d0 and %d1; the arguments are on
  // the stack, and a record returned in memory would have its address in
  // %a1, which such a callee must not read.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(^%(fp|a6)@\(8\)$|^%(sp|a7)@\(4\)$)");
  isa.record.next_arg = re(R"(^%a1$|^%a1@)");
  isa.record.result = re(R"(^%d0$)");
  return isa;
}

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
  isa.absolute_pairs = {{re(R"(^ldil L%(?:0x)?([0-9a-f]+),(\w+)$)"), 2, 1, 0,
                         re(R"(^ldo (-?(?:0x)?[0-9a-f]+)\((\w+)\),(\w+)$)"), 3, 2, 1, Combine::add}};
  // blr rN,r0 jumps to its own address plus 8 plus rN times 8: a run of
  // branches, each with its delay slot.
  isa.branch_table_after_jump = 8;
  isa.branch_table_entry_size = 8;
  isa.branch_table_jump = re(R"(^blr(,n)? )");
  isa.masks = {{re(R"(^(?:extrw,u|extru) \w+,31,(\d+),\w+$)"), MaskForm::low_bits}};
  // An import stub: addil L%H,dp,r1 (r19 in position-independent code,
  // which holds the same $global$), ldo L(r1),r22, then a load of the slot
  // and a jump through it.
  isa.import_stub_base = "$global$";
  isa.import_stub_high = re(R"(^addil L%(?:0x)?([0-9a-f]+),(?:dp|r19),r1$)");
  isa.import_stub_low = re(R"(^ldo (-?(?:0x)?[0-9a-f]+)\(r1\),r22$)");
  // A record of up to 64 bits comes back in ret0 (r28) and ret1 (r29); a
  // larger one is written where r28 points as the call is made.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\b(r26|arg0)\b)");
  isa.record.next_arg = re(R"(\b(r25|arg1)\b)");
  isa.record.result = re(R"(\b(ret0|r28)\b)");
  return isa;
}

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
  auto rx = [](const std::string& p) { return std::regex(p, std::regex::ECMAScript | std::regex::optimize); };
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
      rx("^(?:j|jg)" + cond + " |^(?:brc|brcl|brct|brctg|brcth|brxh|brxhg|brxle|brxlg|jct|jctg|jxh|jxhg|jxle|jxleg) |"
         "^(?:c|cg|cl|clg)[ri]j" + compare_cond + " |^b" + cond + "r? ");
  isa.jump = re(R"(^(j|jg) [0-9a-f]+ <)");
  isa.compare = rx("^(?:" + compares + "|" + load_and_test + ") ");
  isa.compare_constant = re(R"(^(?:c|cg|cl|clg)ij\w* %r\d+,(-?\d+),)");
  isa.signed_condition =
      rx("^(?:c|cy|cr|cg|cgr|cgf|cgfr|ch|chy|chi|cgh|cghi|chsi|cghsi|chhsi|cfi|cgfi|crl|cgrl|cgfrl|chrl|cghrl|"
         "(?:c|cg)[ri]j" + compare_cond + "|(?:c|cg)[ri]t" + compare_cond + "|" + load_and_test + ") ");
  isa.negate = re(R"(^(lcr|lcgr|lcgfr) )");
  isa.sign_extend_byte = re(R"(^(lb|lgb|lbr|lgbr|lbh) )");
  isa.stores = re(R"(^(st[a-z]*|mv[a-z]*|xc|nc|oc|ni|oi|xi|niy|oiy|xiy|asi|agsi|alsi|algsi) )");
  isa.all_operands_read = rx("^(?:st[a-z]*|mv[a-z]*|xc|nc|oc|ni|oi|xi|niy|oiy|xiy|asi|agsi|" + compares +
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
  isa.absolute_pairs = {{re(R"(^llilh (%r\d+),(\d+)$)"), 1, 2, 16, re(R"(^(?:iill|oill) (%r\d+),(\d+)$)"), 1, 1, 2,
                         Combine::add}};
  isa.masks = {{re(R"(^nilf %r\d+,(\d+)$)"), MaskForm::immediate},
               {re(R"(^risbgn?z %r\d+,%r\d+,(\d+),(\d+),\d+$)"), MaskForm::selected_bits}};
  // The s390x ELF ABI returns every record in memory: the caller passes
  // where in %r2, and the first real argument comes in %r3.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(%r2\b)");
  isa.record.value_arg = re(R"(%r3\b)");
  return isa;
}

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
  isa.relative_jump = re(R"(^braf r\d+$)");
  isa.relative_jump_base = 4;
  isa.sets_immediate = re(R"(^mov #(\d+),(r\d+)$)");
  isa.copies_register = re(R"(^mov (r\d+),(r\d+)$)");
  isa.adds_immediate = re(R"(^add #(-?\d+),(r\d+)$)");
  isa.relative_table_load = re(R"(^mov\.([bwl]) @\(r0,r\d+\),r\d+$)");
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
  // A 32-bit constant from the literal pool: objdump writes the word after
  // the '!'.
  isa.pool_load = re(R"(^mov\.l [0-9a-f]+ <[^>]*>,r\d+$)");
  isa.pool_value = re(R"(^! ([0-9a-f]+)\b)");
  isa.pool_targets = true;
  isa.literal_pool = true;
  isa.masks = {{re(R"(^and #(0x[0-9a-f]+|\d+),r0$)"), MaskForm::immediate}};
  // A record of two ints comes back in r0 and r1; the argument arrives in r4.
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\br4\b)");
  isa.record.next_arg = re(R"(\br5\b)");
  isa.record.result = re(R"(\br0\b)");
  return isa;
}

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
  isa.destination_first = re(R"(^(ld[bwlq]|ldbu|ldwu|ldq_u|ld[lq]_[lc]|ld[sftg]|lda|ldah) )");
  isa.hinted_jump = re(R"(^(jsr|jsr_coroutine|jmp|ret) (\w+,)?\(\w+\),[0-9a-f]+ <)");
  // fp is the frame of unoptimised code; gp addresses the GOT.
  isa.non_data_base = re(R"(\b(sp|fp|gp)\b)");
  isa.stack_or_code_base = re(R"(^sp$)");
  isa.pic_base = re(R"(^ldah gp,-?\d+\((t12|ra)\)$)");
  isa.own_base_high = re(R"(^ldah gp,(-?\d+)\(t12\)$)");
  isa.own_base_low = re(R"(^lda gp,(-?\d+)\(gp\)$)");
  isa.base_high = re(R"(^ldah (\w+),(-?\d+)\(gp\)$)");
  isa.base_low = re(R"(^lda (\w+),(-?\d+)\((\w+)\)$)");
  // A constant of up to 32 bits: ldah of the high part (from zero, which
  // objdump leaves out), lda of the low part added to it.
  isa.absolute_pairs = {
      {re(R"(^ldah (\w+),(-?\d+)$)"), 1, 2, 16, re(R"(^lda (\w+),(-?\d+)\((\w+)\)$)"), 1, 3, 2, Combine::add}};
  isa.masks = {{re(R"(^and \w+,(0x[0-9a-f]+|\d+),\w+$)"), MaskForm::immediate}};
  // A record of two ints comes back in memory: the caller passes its
  // address in a0, and the first argument arrives in a1.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\ba0\b)");
  isa.record.value_arg = re(R"(\ba1\b)");
  return isa;
}

// How to make each family's table, by the family's name.
using Maker = Isa (*)();
const std::map<std::string, Maker>& makers() {
  static const std::map<std::string, Maker> all = {
      {"sparc", make_sparc},       {"sparc64", make_sparc64},         {"i386", make_i386},
      {"x86_64", make_x86_64},     {"x86_64-windows", make_x86_64_windows}, {"powerpc", make_powerpc},
      {"powerpc64", make_powerpc64}, {"powerpc64le", make_powerpc64le}, {"mips", make_mips},
      {"mipsel", make_mipsel},     {"mips64", make_mips64},           {"mips64el", make_mips64el},
      {"arm", make_arm},           {"aarch64", make_aarch64},         {"riscv64", make_riscv64},
      {"m68k", make_m68k},         {"hppa", make_hppa},               {"s390x", make_s390x},
      {"sh4", make_sh4},           {"alpha", make_alpha}};
  return all;
}

// A family's table, made the first time it is asked for and kept: a check
// reads one family, and compiling every family's patterns (about fifty
// regular expressions each) at the start of every process cost more than
// the check itself. nullptr for a family without a table.
const Isa* table_of(const std::string& family) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const Isa>> made;
  const std::lock_guard lock(mutex);
  if (auto it = made.find(family); it != made.end()) return it->second.get();
  auto maker = makers().find(family);
  if (maker == makers().end()) return nullptr;
  auto isa = std::make_unique<const Isa>(maker->second());
  if (isa->name != family)
    throw std::logic_error("the table made for the family " + family + " names itself " + isa->name);
  return made.emplace(family, std::move(isa)).first->second.get();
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
      {re("aarch64"), "aarch64"}, {re("riscv64"), "riscv64"}, {re("m68k"), "m68k"},
      {re("hppa(1\\.[01])?"), "hppa"},
      {re("s390x"), "s390x"},
      {re("sh4"), "sh4"},
      {re("alpha"), "alpha"},
      {re("powerpc64"), "powerpc64"}, {re("powerpc64le"), "powerpc64le"},
      {re("mips64"), "mips64"}, {re("mips64el"), "mips64el"}};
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
  for (const auto& [name, maker] : makers()) names.push_back(name);
  return names;
}

const Isa& isa_of_family(const std::string& family) {
  const Isa* isa = table_of(family);
  if (!isa) {
    std::string known;
    for (const auto& name : isa_families()) known += (known.empty() ? "" : ", ") + name;
    throw std::runtime_error("no instruction-set table for the family '" + family + "' (known: " + known + ")");
  }
  return *isa;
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
