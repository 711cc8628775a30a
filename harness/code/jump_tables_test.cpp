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

// gcc's 64-bit SPARC switch in position-independent code: the table's
// address is the GOT's (%l7) less a constant, its signed words are added to
// that address, and gcc places it in the code just before the function; the
// mask lets all eight entries through, and the return to %i7 + 8 between
// the cases is no indirect jump.
TEST(JumpTables, ReadsASparc64TableOfOffsetsBeforeItsFunction) {
  Disassembly d = parse_objdump(R"(
0000000000000660 <main>:
 660:	save  %sp, -176, %sp
 664:	cmp  %i0, 1
 668:	sethi  %hi(0x1ff800), %l7
 66c:	call  7a0 <__sparc_get_pc_thunk.l7>
 670:	add  %l7, 0x194, %l7	! 1ff994 <__FRAME_END__+0x1ff054>
 674:	ble,pn   %icc, 69c <main+0x3c>
 678:	sethi  %hi(0x1ff800), %g1
 67c:	add  %i0, -2, %i0
 680:	and  %i0, 7, %i0
 684:	or  %g1, 0x1c0, %g1
 688:	sllx  %i0, 2, %i0
 68c:	sub  %l7, %g1, %g1
 690:	ldsw  [ %g1 + %i0 ], %g2
 694:	jmp  %g1 + %g2
 698:	nop 
 69c:	sethi  %hi(0x1ff400), %o0
 6a0:	xor  %o0, -768, %o0
 6a4:	call  2001c0 <puts@plt>
 6a8:	add  %l7, %o0, %o0
 6ac:	return  %i7 + 8
 6b0:	clr  %o0
 6b4:	sethi  %hi(0x1ff400), %o0
 6b8:	xor  %o0, -720, %o0
 6bc:	call  2001c0 <puts@plt>
 6c0:	add  %l7, %o0, %o0
 6c4:	b  %xcc, 6ac <main+0x4c>
 6c8:	nop 
 6cc:	sethi  %hi(0x1ff400), %o0
 6d0:	xor  %o0, -752, %o0
 6d4:	call  2001c0 <puts@plt>
 6d8:	add  %l7, %o0, %o0
 6dc:	b  %xcc, 6ac <main+0x4c>
 6e0:	nop 
 6e4:	sethi  %hi(0x1ff400), %o0
 6e8:	xor  %o0, -744, %o0
 6ec:	call  2001c0 <puts@plt>
 6f0:	add  %l7, %o0, %o0
 6f4:	b  %xcc, 6ac <main+0x4c>
 6f8:	nop 
 6fc:	sethi  %hi(0x1ff400), %o0
 700:	xor  %o0, -736, %o0
 704:	call  2001c0 <puts@plt>
 708:	add  %l7, %o0, %o0
 70c:	b  %xcc, 6ac <main+0x4c>
 710:	nop 
 714:	sethi  %hi(0x1ff400), %o0
 718:	xor  %o0, -728, %o0
 71c:	call  2001c0 <puts@plt>
 720:	add  %l7, %o0, %o0
 724:	b  %xcc, 6ac <main+0x4c>
 728:	nop 
 72c:	sethi  %hi(0x1ff400), %o0
 730:	xor  %o0, -760, %o0
 734:	call  2001c0 <puts@plt>
 738:	add  %l7, %o0, %o0
 73c:	b  %xcc, 6ac <main+0x4c>
 740:	nop 
 744:	nop 
)");
  const Function& fn = d.functions.begin()->second;
  ProgramMemory memory{true, 64, {}, {}};
  std::string code(0x160, '\0');
  const unsigned entries[] = {0xec, 0x8c, 0xa4, 0xbc, 0xd4, 0x74, 0x74, 0x74};
  for (int e = 0; e < 8; ++e)
    for (int i = 0; i < 4; ++i) code[0x40 + 4 * e + i] = static_cast<char>(entries[e] >> (8 * (3 - i)));
  memory.regions.push_back({0x600, code, true});
  JumpTableSearch found = find_jump_tables(fn, 0x748, isa_of_family("sparc64"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  EXPECT_TRUE(found.tail_calls.empty());
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x694u);
  EXPECT_EQ(found.tables[0].table, 0x640u);
  EXPECT_EQ(found.tables[0].form, "table-relative");
  EXPECT_EQ(found.tables[0].targets,
            (std::vector<uint64_t>{0x72c, 0x6cc, 0x6e4, 0x6fc, 0x714, 0x6b4, 0x6b4, 0x6b4}));
}

}  // namespace
}  // namespace suite
