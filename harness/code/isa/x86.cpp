#include "families.h"

namespace suite {

namespace {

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
  isa.adds_immediate = re(R"(^add[lq]? \$(0x[0-9a-f]+|-?\d+),(%\w+)$)");
  isa.subtracts_from = re(R"(^sub[lq]? [^,]+,(%\w+)$)");
  isa.sign_extend_byte = re(R"(^(movsb[wlq]|movsx|cbtw|cbw) )");
  // No pattern for stores: a store is an instruction whose last operand is in memory.
  isa.all_operands_read = re(R"(^(cmp|test|push|call|jmp|j[a-z]+|bt)[bwlq]?\b)");
  isa.no_data_access = re(R"(^(lea|nop|cs|ds|data16|push|pop|leave|prefetch)[a-z0-9]*\b)");
  // An immediate, or an address that lea forms with no register at all.
  isa.absolute_immediates = {re(R"(\$0x([0-9a-f]+))"), re(R"(^lea[lq]? 0x([0-9a-f]+),%\w+$)")};
  isa.masks = {{.pattern = re(R"(^and[bwlq]? \$(0x[0-9a-f]+),)"), .form = MaskForm::immediate}};
  // i386 position-independent code: call the next instruction, pop its address.
  isa.x86 = X86Quirks{.pops_into = re(R"(^pop[lq]? (%\w+)$)")};
  return isa;
}

}  // namespace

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

}  // namespace suite
