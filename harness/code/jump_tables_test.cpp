#include "jump_tables.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// An absolute table of four 8-byte entries at 0x2000, leading into the
// function f of the last row below.
ProgramMemory table_memory() {
  ProgramMemory m{false, 64, {}, {}};
  std::string bytes;
  for (uint64_t target : {0x1010u, 0x1015u, 0x1010u, 0x101au})
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(target >> (8 * i)));
  m.regions.push_back({0x2000, bytes, false});
  m.regions.push_back({0x1000, std::string(0x40, '\0'), true});
  return m;
}

// Indirect jumps of C++ code that take no table are calls through a code
// pointer in tail position (the functions are the dialog program's own, as
// each target's compiler made them); one whose code bounds an index as a
// dispatch does, but whose table is not found, stays a problem.
TEST(JumpTables, TellsTailCallsFromDispatches) {
  struct Row {
    const char* why;
    const char* family;
    const char* code;
    std::vector<uint64_t> tail_calls;
    size_t tables;
    bool problem;
  };
  const Row rows[] = {
      {"a virtual call made a jump, after a register compare", "x86_64", R"(
00000000000084f0 <_ZN10CWinThread3RunEv>:
    84f0:	mov    (%rdi),%rax
    84f3:	lea    -0x8a(%rip),%rdx        # 8470 <_ZN10CWinThread12ExitInstanceEv>
    84fa:	mov    0x28(%rax),%rax
    84fe:	cmp    %rdx,%rax
    8501:	jne    8510 <_ZN10CWinThread3RunEv+0x20>
    8503:	xor    %eax,%eax
    8505:	ret
    8510:	jmp    *%rax
)",
       {0x8510}, 0, false},
      {"after a 16-bit mask of an argument", "aarch64", R"(
00000000000082d0 <_ZN4CWnd9OnCommandEml>:
    82d0:	ldr	x3, [x0]
    82d4:	mov	x2, x1
    82d8:	and	w1, w1, #0xffff
    82dc:	lsr	w2, w2, #16
    82e0:	ldr	x3, [x3, #16]
    82e4:	mov	x16, x3
    82e8:	br	x16
)",
       {0x82e8}, 0, false},
      {"after a null test", "arm", R"(
00004884 <_ZN7CDialog8OnCmdMsgEji>:
    4896:	mov	r4, r0
    4898:	bl	4450 <_Z9AfxGetAppv>
    489c:	cmp	r0, #0
    489e:	beq.n	4892 <_ZN7CDialog8OnCmdMsgEji+0xe>
    48a0:	ldr	r3, [r0, #0]
    48aa:	ldr	r3, [r3, #8]
    48ac:	bx	r3
)",
       {0x48ac}, 0, false},
      {"a range test and no table: a table not found, not a tail call", "x86_64", R"(
0000000000005000 <g>:
    5000:	cmp    $0x3,%edi
    5003:	ja     501a <g+0x1a>
    5005:	mov    %edi,%edi
    5007:	jmp    *0x3000(,%rdi,8)
    5010:	mov    $0x1,%eax
    5015:	mov    $0x2,%eax
    501a:	ret
)",
       {}, 0, true},
      {"a dispatch with its table, then a tail call", "x86_64", R"(
0000000000001000 <f>:
    1000:	cmp    $0x3,%edi
    1003:	ja     1020 <f+0x20>
    1005:	mov    %edi,%edi
    1007:	jmp    *0x2000(,%rdi,8)
    1010:	mov    $0x1,%eax
    1015:	mov    $0x2,%eax
    101a:	ret
    1020:	mov    (%rsi),%rax
    1023:	mov    0x10(%rax),%rax
    1027:	jmp    *%rax
)",
       {0x1027}, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Disassembly d = parse_objdump(row.code);
    ASSERT_EQ(d.functions.size(), 1u);
    const Function& fn = d.functions.begin()->second;
    const uint64_t end = fn.instructions.back().address + 8;
    JumpTableSearch found = find_jump_tables(fn, end, isa_of_family(row.family), table_memory());
    EXPECT_EQ(found.tail_calls, row.tail_calls);
    EXPECT_EQ(found.tables.size(), row.tables);
    EXPECT_EQ(!found.problems.empty(), row.problem) << (found.problems.empty() ? "" : found.problems.front());
    if (row.tables) EXPECT_EQ(found.tables.front().jump, 0x1007u);
  }
}

// gcc's Thumb-2 switch at -O0: the table's address formed by adr, its
// words added to it, and an alignment nop between the jump and the table.
TEST(JumpTables, FindsAThumbTableOfOffsetsWhereAdrFormsIt) {
  Disassembly d = parse_objdump(R"(
00000520 <main>:
 520:	ldr	r3, [r7, #4]
 528:	cmp	r3, #3
 52a:	bhi.n	560 <main+0x40>
 52c:	add	r2, pc, #8	@ (adr r2, 538 <main+0x18>)
 52e:	ldr.w	r3, [r2, r3, lsl #2]
 532:	add	r2, r3
 534:	bx	r2
 536:	nop
 538:	.word	0x00000021
 53c:	.word	0x00000025
 540:	.word	0x00000021
 544:	.word	0x00000029
 548:	ldr	r3, [pc, #84]	@ (5b0 <main+0x90>)
 558:	movs	r0, #1
 55c:	movs	r0, #2
 560:	movs	r0, #3
 562:	bx	lr
)");
  const Function& fn = d.functions.begin()->second;
  ProgramMemory memory{false, 32, {}, {}};
  std::string code(0x60, '\0');
  const unsigned entries[] = {0x21, 0x25, 0x21, 0x29};
  for (int e = 0; e < 4; ++e)
    for (int i = 0; i < 4; ++i) code[0x18 + 4 * e + i] = static_cast<char>(entries[e] >> (8 * i));
  memory.regions.push_back({0x520, code, true});
  JumpTableSearch found = find_jump_tables(fn, 0x564, isa_of_family("arm"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x534u);
  EXPECT_EQ(found.tables[0].table, 0x538u);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x558, 0x55c, 0x558, 0x560}));
}

// gcc's ARM-code switch (armel): the jump adds the index times 4 to pc,
// which reads as the jump's address plus 8, so it lands in a run of
// branches after the out-of-range path's own branch; the range test lets
// seven entries through, and the branch after them is no entry.
TEST(JumpTables, ReadsARunOfBranchesAfterAnArmJump) {
  Disassembly d = parse_objdump(R"(
00000400 <main>:
 400:	cmp	r0, #1
 404:	push	{r4, lr}
 408:	ble	440 <main+0x40>
 40c:	sub	r0, r0, #2
 410:	and	r0, r0, #7
 414:	sub	r0, r0, #1
 418:	cmp	r0, #6
 41c:	addls	pc, pc, r0, lsl #2
 420:	b	44c <main+0x4c>
 424:	b	444 <main+0x44>
 428:	b	448 <main+0x48>
 42c:	b	444 <main+0x44>
 430:	b	448 <main+0x48>
 434:	b	44c <main+0x4c>
 438:	b	44c <main+0x4c>
 43c:	b	44c <main+0x4c>
 440:	b	444 <main+0x44>
 444:	mov	r0, #0
 448:	mov	r0, #1
 44c:	pop	{r4, pc}
)");
  const Function& fn = d.functions.begin()->second;
  ProgramMemory memory{false, 32, {}, {}};
  memory.regions.push_back({0x400, std::string(0x50, '\0'), true});
  JumpTableSearch found = find_jump_tables(fn, 0x450, isa_of_family("arm"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x41cu);
  EXPECT_EQ(found.tables[0].table, 0x424u);
  EXPECT_EQ(found.tables[0].form, "branches");
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x444, 0x448, 0x444, 0x448, 0x44c, 0x44c, 0x44c}));
}

// n64 MIPS (gcc's maskcase1 for mips64): the table holds doublewords, each
// the target less the small-data base _gp, which the jump adds back; read
// as the 32-bit family's words, the same bytes lead nowhere.
TEST(JumpTables, ReadsGpRelativeDoublewordsOnN64Mips) {
  Disassembly d = parse_objdump(R"(
00000000000009a0 <main>:
 9a0:	daddiu	sp,sp,-16
 9a4:	sd	gp,0(sp)
 9a8:	lui	gp,0x2
 9ac:	daddu	gp,gp,t9
 9b0:	daddiu	gp,gp,-31840
 9b4:	ld	v0,-32704(gp)
 9b8:	andi	a0,a0,0x3
 9bc:	dsll	a0,a0,0x3
 9c0:	daddiu	v0,v0,3264
 9c4:	daddu	v0,v0,a0
 9c8:	ld	v0,0(v0)
 9cc:	daddu	v0,v0,gp
 9d0:	jr	v0
 9d4:	nop
 9d8:	li	v0,1
 9dc:	jr	ra
 9e0:	li	v0,2
 9e4:	jr	ra
 9e8:	li	v0,3
 9ec:	jr	ra
)");
  const Function& fn = d.functions.begin()->second;
  const uint64_t gp = 0x18d40;
  const std::vector<uint64_t> targets = {0x9d8, 0x9e0, 0x9e8, 0x9e0};
  ProgramMemory memory{true, 64, {}, {{"_gp", gp}}};
  std::string table;
  for (uint64_t t : targets)
    for (int i = 7; i >= 0; --i) table.push_back(static_cast<char>((t - gp) >> (8 * i)));
  memory.regions.push_back({0xcc0, table, false});
  memory.regions.push_back({0x9a0, std::string(0x50, '\0'), true});

  JumpTableSearch found = find_jump_tables(fn, 0x9f0, isa_of_family("mips64"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x9d0u);
  EXPECT_EQ(found.tables[0].table, 0xcc0u);
  EXPECT_EQ(found.tables[0].entry_size, 8u);
  EXPECT_EQ(found.tables[0].form, "base-relative");
  EXPECT_EQ(found.tables[0].base, gp);
  EXPECT_EQ(found.tables[0].base_name, "_gp");
  EXPECT_EQ(found.tables[0].targets, targets);

  EXPECT_TRUE(find_jump_tables(fn, 0x9f0, isa_of_family("mips"), memory).tables.empty());
}

}  // namespace
}  // namespace suite
