#include "call_graph.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// Excerpts of objdump -d --no-show-raw-insn as the targets' binutils print
// them: direct calls, a linker-relaxed MIPS call, a RISC-V call through
// auipc/jalr annotated in a comment, and instructions that name a function
// without transferring control to it, and a tail jump.
constexpr const char* kDisassembly = R"(
Disassembly of section .text:

00001139 <c1>:
    1159:	call   1172 <c2>
    115e:	lea    0x2ea3(%rip),%rax        # 4008 <c2>
    1163:	jne    1150 <c1+0x17>
    1168:	call   1030 <printf@plt>

000007c8 <c2>:
 7e4:	lw	v0,-32720(gp)
 808:	bal	730 <c1>

00000504 <mips_style_self>:
 518:	bl	504 <mips_style_self>

0000000000000754 <leaf>:
 770:	adrp	x0, 0 <c1>
 774:	ldr	r3, [pc, #20]	@ (5a0 <c2>)
 7a8:	b.ne	794 <leaf+0x24>  // b.any

0000000000000668 <far>:
 686:	auipc	ra,0x0
 68a:	jalr	1234(ra) # 6c0 <c2>
 690:	j	668 <c1>
)";

TEST(CallGraph, ReadsCallsAndIgnoresWhatOnlyNamesAFunction) {
  CallGraph g = call_graph(parse_objdump(kDisassembly));
  EXPECT_EQ(g["c1"], (std::set<std::string>{"c2", "printf@plt"}));
  EXPECT_EQ(g["c2"], (std::set<std::string>{"c1"}));
  EXPECT_EQ(g["mips_style_self"], (std::set<std::string>{"mips_style_self"}));
  EXPECT_TRUE(g["leaf"].empty());
  EXPECT_EQ(g["far"], (std::set<std::string>{"c1", "c2"}));
}

TEST(CallGraph, ReportsEachMissingCall) {
  CallGraph g = call_graph(parse_objdump(kDisassembly));
  EXPECT_TRUE(check_calls({{"c1", {"c2"}}, {"c2", {"c1"}}}, g).empty());
  auto problems = check_calls({{"leaf", {"c1", "c2"}}, {"absent", {"c1"}}}, g);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "absent: no such function in the disassembly");
  EXPECT_EQ(problems[1], "leaf does not call c1");
  EXPECT_EQ(problems[2], "leaf does not call c2");
}

TEST(CallGraph, ReadsARealBinaryThroughObjdump) {
  CallGraph g = read_call_graph("objdump", FIXTURE_PROGRAM);
  ASSERT_TRUE(g.count("main"));
  EXPECT_TRUE(g["main"].count("strcmp@plt")) << "main's calls were not read";
  EXPECT_THROW(read_call_graph("objdump", FIXTURE_DIR "/fixture_program.c"), std::runtime_error);
}

}  // namespace
}  // namespace suite
