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
  };
  for (const auto& row : rows)
    EXPECT_EQ(registers_written(parsed(row.mnemonic, row.operands), isa_of_family(row.family)), row.written)
        << row.family << " " << row.mnemonic << " " << row.operands;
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
