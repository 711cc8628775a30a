#include "instruction_facts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace suite {
namespace {

Instruction parsed(const std::string& mnemonic, const std::string& operands) {
  Instruction insn;
  insn.mnemonic = mnemonic;
  insn.operands = operands;
  return insn;
}

// A memory operand taken apart as each instruction set's disassembler
// spells it: the base a table's slot is read through, its displacement, and
// whether an index register adds to it (no fixed slot then).
TEST(InstructionFacts, TakesMemoryOperandsApart) {
  struct Row {
    const char* family;
    const char* operand;
    bool is_memory;
    const char* base;
    int64_t displacement;
    bool indexed;
  };
  const std::vector<Row> rows = {
      {"x86_64", "0x28(%rax)", true, "%rax", 0x28, false},
      {"x86_64", "*0x28(%rax)", true, "%rax", 0x28, false},  // an indirect call's operand
      {"x86_64", "-0x8(%rbp)", true, "%rbp", -8, false},
      {"x86_64", "(%rdx,%rdi,4)", true, "%rdx", 0, true},
      {"x86_64", "%fs:0x28", false, "", 0, false},
      {"x86_64", "%fs:(%rax)", false, "", 0, false},  // a segment before the base
      {"x86_64", "%rax", false, "", 0, false},
      {"arm", "[r4, #20]", true, "r4", 20, false},
      {"arm", "[r3, r4]", true, "r3", 0, true},
      {"aarch64", "[x0]", true, "x0", 0, false},
      {"aarch64", "[x1, #-16]", true, "x1", -16, false},
      {"s390x", "172(%r11)", true, "%r11", 172, false},
      {"s390x", "0(%r2,%r1)", true, "%r1", 0, true},  // displacement(index,base): the base last
      {"s390x", "%r2", false, "", 0, false},
      {"alpha", "-32760(gp)", true, "gp", -32760, false},
      {"alpha", "0(a0)", true, "a0", 0, false},
      {"alpha", "0x7", false, "", 0, false},
  };
  for (const auto& row : rows) {
    auto m = memory_operand(row.operand, isa_of_family(row.family));
    ASSERT_EQ(m.has_value(), row.is_memory) << row.family << " " << row.operand;
    if (!m) continue;
    EXPECT_EQ(m->base, row.base) << row.operand;
    EXPECT_EQ(m->displacement, row.displacement) << row.operand;
    EXPECT_EQ(m->indexed, row.indexed) << row.operand;
  }
}

// The registers an instruction writes, each as its whole register, so that
// a use can be traced back to the instruction that set it.
TEST(InstructionFacts, NamesTheRegistersAnInstructionWrites) {
  struct Row {
    const char* family;
    const char* mnemonic;
    const char* operands;
    std::vector<std::string> written;
  };
  const std::vector<Row> rows = {
      {"x86_64", "mov", "0x18(%rax),%edx", {"%rdx"}},  // the destination last, a part of %rdx
      {"x86_64", "mov", "%rdx,0x18(%rax)", {}},        // a store writes no register
      {"aarch64", "ldp", "x0, w1, [sp, #16]", {"x0", "x1"}},
      {"aarch64", "ldr", "x2, [x0]", {"x2"}},
      {"arm", "ldr", "r3, [r0, #4]", {"r3"}},
      {"aarch64", "str", "x2, [x0]", {}},
      {"x86_64", ".word", "0x1234", {}},  // data inside the code
      {"s390x", "l", "%r1,172(%r11)", {"%r1"}},  // the destination first
      {"s390x", "lmg", "%r14,%r15,272(%r15)", {"%r14", "%r15"}},
      {"s390x", "st", "%r1,0(%r2,%r3)", {}},
      {"s390x", "clfi", "%r2,6", {}},  // a compare sets only the condition code
      {"alpha", "addl", "t0,0x1,t1", {"t1"}},     // an operate instruction writes its last operand
      {"alpha", "mov", "a1,t0", {"t0"}},
      {"alpha", "ldl", "t0,16(fp)", {"t0"}},      // a load its first
      {"alpha", "lda", "t0,-30988(t0)", {"t0"}},
      {"alpha", "ldah", "t0,128", {"t0"}},
      {"alpha", "stl", "t0,16(fp)", {}},
      {"alpha", "beq", "t0,120000514 <main+0xe4>", {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(registers_written(parsed(row.mnemonic, row.operands), isa_of_family(row.family)), row.written)
        << row.family << " " << row.mnemonic << " " << row.operands;
}

// Whether an instruction reads or writes memory, and through which
// register: what the data shapes ask of each load and store.
TEST(InstructionFacts, TellsTheMemoryAnInstructionReadsOrWrites) {
  struct Row {
    const char* family;
    const char* mnemonic;
    const char* operands;
    bool accesses, store;
    const char* base;
  };
  const std::vector<Row> rows = {
      {"x86_64", "mov", "(%rdx,%rdi,4),%eax", true, false, "%rdx"},
      {"x86_64", "mov", "%eax,0x8(%rbp)", true, true, "%rbp"},
      {"s390x", "lg", "%r2,0(%r2,%r1)", true, false, "%r1"},  // the table's load: %r2 is the index
      {"s390x", "stg", "%r2,160(%r15)", true, true, "%r15"},
      {"s390x", "mvhi", "212(%r11),0", true, true, "%r11"},
      {"s390x", "la", "%r1,8(%r2)", false, false, ""},   // address arithmetic
      {"s390x", "b", "0(%r2,%r1)", false, false, ""},   // a jump to the address
      {"s390x", "sllg", "%r1,%r2,0(%r3)", false, false, ""},  // a shift by a computed amount
  };
  for (const auto& row : rows) {
    auto access = memory_access(parsed(row.mnemonic, row.operands), isa_of_family(row.family));
    ASSERT_EQ(access.has_value(), row.accesses) << row.family << " " << row.mnemonic << " " << row.operands;
    if (!access) continue;
    EXPECT_EQ(access->store, row.store) << row.mnemonic << " " << row.operands;
    EXPECT_EQ(access->load, !row.store) << row.mnemonic << " " << row.operands;
    EXPECT_EQ(access->base, row.base) << row.mnemonic << " " << row.operands;
  }
}

// Alpha's calls as objdump prints them: a call within the program enters
// its callee past the two instructions that set the callee's gp from its
// own address, and is a call of the callee all the same; a call through
// the GOT shows the hint bits of jsr as an address, which is no target.
// A callee that sets no gp is entered at its start.
TEST(InstructionFacts, ResolvesAlphaCallsPastTheGpSetupAndDropsHints) {
  Disassembly d = parse_objdump(R"(
0000000120000440 <main>:
   120000440:	ldah	gp,2(t12)
   120000444:	lda	gp,31696(gp)
   120000448:	bsr	ra,120000618 <c1+0x8>
   12000044c:	bsr	ra,120000700 <leaf>
   120000450:	ldq	t12,-32760(gp)
   120000454:	jsr	ra,(t12),120000458 <main+0x18>
   120000458:	ldah	gp,2(ra)
   12000045c:	lda	gp,31644(gp)
   120000460:	br	120000618 <c1+0x8>

0000000120000610 <c1>:
   120000610:	ldah	gp,2(t12)
   120000614:	lda	gp,31232(gp)
   120000618:	bsr	ra,120000618 <c1+0x8>
   12000061c:	bsr	ra,120000704 <leaf+0x4>
   120000620:	br	120000618 <c1+0x8>
   120000624:	ret

0000000120000700 <leaf>:
   120000700:	addl	a0,0x1,v0
   120000704:	ret
)");
  const Isa& isa = isa_of_family("alpha");
  EXPECT_EQ(own_base(d.functions.at("main"), isa), 0x120000440u + 0x20000u + 31696u);
  EXPECT_FALSE(own_base(d.functions.at("leaf"), isa));
  resolve_targets(d, isa);
  std::vector<std::string> main_calls, c1_calls;
  for (const auto& c : call_instructions(d.functions.at("main"), isa)) main_calls.push_back(c.callee);
  for (const auto& c : call_instructions(d.functions.at("c1"), isa)) c1_calls.push_back(c.callee);
  EXPECT_EQ(main_calls, (std::vector<std::string>{"c1", "leaf", ""}));
  // A recursive call past its own setup; into a function that sets no gp,
  // past its start, is into its middle.
  EXPECT_EQ(c1_calls, (std::vector<std::string>{"c1", ""}));
  const auto& m = d.functions.at("main").instructions;
  EXPECT_EQ(m[0].target, std::nullopt);
  EXPECT_EQ(*m[2].target, 0x120000618u);  // the call keeps the address it enters at
  EXPECT_FALSE(m[5].target) << "the hint of jsr is no target";
  EXPECT_EQ(m[8].target_name, "c1");  // a jump to another function: a sibling call
  // A jump back past c1's own setup is a loop, not a call of c1.
  EXPECT_EQ(d.functions.at("c1").instructions[4].target_name, "c1+0x8");
}

// A number as the disassembler prints it.
TEST(InstructionFacts, ReadsNumbersAsPrinted) {
  EXPECT_EQ(parse_number("0x1c"), 0x1c);
  EXPECT_EQ(parse_number("7"), 7);
  EXPECT_EQ(parse_number("-20"), -20);
  EXPECT_EQ(parse_number("-0x10"), -16);
}

// 64-bit PowerPC builds a doubleword in one register: its high word by
// lis/ori, shifted up by 32, its low word ored in by oris/ori. A write of
// the register between the steps ends the constant.
TEST(InstructionFacts, FormsPowerPc64DoublewordConstants) {
  Function fn;
  fn.instructions = {parsed("lis", "r9,4660"),     parsed("ori", "r9,r9,22136"), parsed("sldi", "r9,r9,32"),
                     parsed("oris", "r9,r9,4096"), parsed("ori", "r9,r9,1620"),  parsed("li", "r10,0"),
                     parsed("rldicr", "r10,r10,32,31"), parsed("oris", "r10,r10,4096"), parsed("lis", "r11,1"),
                     parsed("addi", "r11,r11,8"),  parsed("ori", "r11,r11,2")};
  std::vector<uint64_t> values;
  for (const auto& [value, insn] : absolute_constants(fn, isa_of_family("powerpc64"))) values.push_back(value);
  for (uint64_t wanted : {0x12345678ull, 0x1234567810000000ull, 0x1234567810000654ull, 0x10000000ull})
    EXPECT_NE(std::find(values.begin(), values.end(), wanted), values.end()) << std::hex << wanted;
  // r11 = 0x10000 + 8 is no doubleword being built: its ori completes none.
  EXPECT_EQ(std::find(values.begin(), values.end(), 0x1000aull), values.end());
}

}  // namespace
}  // namespace suite
