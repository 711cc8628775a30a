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

// gcc's Alpha switch: main sets gp from its own address (t12) as it
// starts, forms the table's address from gp (ldah/lda) and adds each 32-bit
// entry to gp. The word after the four entries leads into main too, but
// the range test (cmpule a0,0x3) lets four through; a table read with a
// base other than main's gp would lead nowhere.
TEST(JumpTables, ReadsAlphaOffsetsFromTheFunctionsOwnGp) {
  Disassembly d = parse_objdump(R"(
0000000120000430 <main>:
   120000430:	ldah	gp,2(t12)
   120000434:	lda	gp,31712(gp)
   120000438:	cmpule	a0,0x3,t0
   12000043c:	beq	t0,120000470 <main+0x40>
   120000440:	ldah	t0,-2(gp)
   120000444:	lda	t0,-30988(t0)
   120000448:	s4addq	a0,t0,a0
   12000044c:	ldl	t0,0(a0)
   120000450:	addq	gp,t0,t0
   120000454:	jmp	(t0)
   120000458:	lda	v0,1
   12000045c:	ret
   120000460:	lda	v0,2
   120000464:	ret
   120000468:	lda	v0,3
   12000046c:	ret
   120000470:	clr	v0
   120000474:	ret
)");
  const Function& fn = d.functions.begin()->second;
  const uint64_t gp = 0x120000430u + 0x20000u + 31712u;
  const uint64_t table = gp - 0x20000u - 30988u;
  ProgramMemory memory{false, 64, {}, {}};
  std::string rodata(0x40, '\0');
  const uint64_t targets[] = {0x120000458, 0x120000460, 0x120000458, 0x120000468, 0x120000470};
  for (int e = 0; e < 5; ++e) {
    const auto entry = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(targets[e] - gp)));
    for (int i = 0; i < 4; ++i) rodata[0x10 + 4 * e + i] = static_cast<char>(entry >> (8 * i));
  }
  memory.regions.push_back({table - 0x10, rodata, false});
  memory.regions.push_back({0x120000430, std::string(0x48, '\0'), true});
  JumpTableSearch found = find_jump_tables(fn, 0x120000478, isa_of_family("alpha"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x120000454u);
  EXPECT_EQ(found.tables[0].table, table);
  EXPECT_EQ(found.tables[0].form, "base-relative");
  EXPECT_EQ(found.tables[0].entry_size, 4u);
  EXPECT_EQ(found.tables[0].base, gp);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x120000458, 0x120000460, 0x120000458, 0x120000468}));
}

}  // namespace
}  // namespace suite
