#include "jump_tables.h"

#include <gtest/gtest.h>

#include "hex.h"
#include <sstream>
#include "instruction_facts.h"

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

// Each form reads back from the name the truth file gives it, and a name
// that is no form's reads as none.
TEST(JumpTables, NamesEachFormOnce) {
  const std::pair<JumpTableForm, const char*> rows[] = {
      {JumpTableForm::absolute, "absolute"},           {JumpTableForm::table_relative, "table-relative"},
      {JumpTableForm::code_relative, "code-relative"}, {JumpTableForm::base_relative, "base-relative"},
      {JumpTableForm::branches, "branches"}};
  for (const auto& [form, name] : rows) {
    EXPECT_EQ(form_name(form), name);
    EXPECT_EQ(form_named(name), form) << name;
  }
  EXPECT_EQ(form_named("table_relative"), std::nullopt);
  EXPECT_EQ(form_named(""), std::nullopt);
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
  EXPECT_EQ(found.tables[0].form, JumpTableForm::branches);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x444, 0x448, 0x444, 0x448, 0x44c, 0x44c, 0x44c}));
}

// gcc's m68k switch: the jump adds an offset from a table of half-words
// placed right after it, which objdump reads as instructions; one of them
// swallows the first case's code (0x41c). The table is read as data, up to
// the first place an entry leads to, and the code from there is read again.
TEST(JumpTables, ReadsAnM68kTableOfOffsetsAfterItsJump) {
  Disassembly d = parse_objdump(R"(
00000400 <main>:
 400:	movel %sp@(4),%d0
 404:	moveq #3,%d1
 406:	cmpl %d0,%d1
 408:	bcss 424 <main+0x24>
 40a:	addl %d0,%d0
 40c:	movew %pc@(414 <main+0x14>,%d0:l),%d0
 410:	jmp %pc@(414 <main+0x14>,%d0:w)
 414:	orib #12,%d0
 418:	oriw #16,%a0@(28672)
 41e:	rts
 420:	moveq #1,%d0
 422:	rts
 424:	moveq #2,%d0
 426:	rts
)");
  ProgramMemory memory{true, 32, {}, {}};
  std::string bytes(0x28, '\0');
  const std::string table = {0x00, 0x08, 0x00, 0x0c, 0x00, 0x08, 0x00, 0x10};
  bytes.replace(0x14, table.size(), table);
  memory.regions.push_back({0x400, bytes, true});
  std::vector<std::pair<uint64_t, uint64_t>> asked;
  read_offset_tables(d, isa_of_family("m68k"), memory, [&](uint64_t from, uint64_t to) {
    asked.push_back({from, to});
    return std::string(R"(
0000041c <main+0x1c>:
 41c:	moveq #0,%d0
 41e:	rts
 420:	moveq #1,%d0
 422:	rts
 424:	moveq #2,%d0
 426:	rts
)");
  });
  EXPECT_EQ(asked, (std::vector<std::pair<uint64_t, uint64_t>>{{0x41c, 0x427}}));
  const Function& fn = d.functions.at("main");
  std::vector<std::string> read;
  for (const auto& i : fn.instructions) read.push_back(hex(i.address) + " " + i.text());
  EXPECT_EQ(read, (std::vector<std::string>{
                      "0x400 movel %sp@(4),%d0", "0x404 moveq #3,%d1", "0x406 cmpl %d0,%d1", "0x408 bcss 424 <main+0x24>",
                      "0x40a addl %d0,%d0", "0x40c movew %pc@(414 <main+0x14>,%d0:l),%d0",
                      "0x410 jmp %pc@(414 <main+0x14>,%d0:w)", "0x414 .short 0x8", "0x416 .short 0xc",
                      "0x418 .short 0x8", "0x41a .short 0x10", "0x41c moveq #0,%d0", "0x41e rts", "0x420 moveq #1,%d0",
                      "0x422 rts", "0x424 moveq #2,%d0", "0x426 rts"}));
  JumpTableSearch found = find_jump_tables(fn, 0x428, isa_of_family("m68k"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x410u);
  EXPECT_EQ(found.tables[0].table, 0x414u);
  EXPECT_EQ(found.tables[0].entry_size, 2u);
  EXPECT_EQ(found.tables[0].form, JumpTableForm::table_relative);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x41c, 0x420, 0x41c, 0x424}));
}

// PA-RISC's blr jumps to its own address plus 8 plus the index times 8:
// into a run of branches, each with its delay slot after it.
TEST(JumpTables, ReadsARunOfBranchesWithDelaySlotsAfterABlr) {
  Disassembly d = parse_objdump(R"(
00000600 <f>:
 600:	cmpib,<<,n 3,r26,640 <f+0x40>
 604:	nop
 608:	blr r26,r0
 60c:	nop
 610:	b,l 630 <f+0x30>,r0
 614:	nop
 618:	b,l 638 <f+0x38>,r0
 61c:	nop
 620:	b,l 630 <f+0x30>,r0
 624:	nop
 628:	b,l 640 <f+0x40>,r0
 62c:	nop
 630:	bv r0(rp)
 634:	ldi 1,ret0
 638:	bv r0(rp)
 63c:	ldi 2,ret0
 640:	bv r0(rp)
 644:	ldi 0,ret0
)");
  const Function& fn = d.functions.begin()->second;
  ProgramMemory memory{true, 32, {}, {}};
  memory.regions.push_back({0x600, std::string(0x48, '\0'), true});
  JumpTableSearch found = find_jump_tables(fn, 0x648, isa_of_family("hppa"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x608u);
  EXPECT_EQ(found.tables[0].table, 0x610u);
  EXPECT_EQ(found.tables[0].entry_size, 8u);
  EXPECT_EQ(found.tables[0].form, JumpTableForm::branches);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x630, 0x638, 0x630, 0x640}));
}

// gcc's position-independent PA-RISC switch: b,l to the next but one
// instruction puts the code's address in r20, the table of offsets from
// its own start follows the jump, and objdump prints its words, which
// encode no instruction, as "#" and the value. The range test lets three
// indexes through (cmpib,<< 2 leaves for the default above 2): the word
// after them is no entry, though it reads as one.
TEST(JumpTables, ReadsAPaRiscTableOfOffsetsAfterItsJump) {
  Disassembly d = parse_objdump(R"(
00000580 <main>:
 580:	cmpib,<<,n 2,r26,5b0 <main+0x30>
 584:	nop
 588:	b,l 590 <main+0x10>,r20
 58c:	depwi 0,31,2,r20
 590:	ldo 10(r20),r20
 594:	ldw,s r26(r20),ret0
 598:	add,l r20,ret0,ret0
 59c:	bv,n r0(ret0)
 5a0:	#      10
 5a4:	#      18
 5a8:	#      10
 5ac:	#      14
 5b0:	bv r0(rp)
 5b4:	ldi 1,ret0
 5b8:	bv r0(rp)
 5bc:	ldi 2,ret0
)");
  const Function& fn = d.functions.begin()->second;
  std::string bytes(0x40, '\0');
  for (auto [at, word] : {std::pair<size_t, uint32_t>{0x20, 0x10}, {0x24, 0x18}, {0x28, 0x10}, {0x2c, 0x14}})
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(word >> (24 - 8 * i));
  ProgramMemory memory{true, 32, {}, {}};
  memory.regions.push_back({0x580, bytes, true});
  JumpTableSearch found = find_jump_tables(fn, 0x5c0, isa_of_family("hppa"), memory);
  ASSERT_TRUE(found.problems.empty()) << found.problems.front();
  ASSERT_EQ(found.tables.size(), 1u);
  EXPECT_EQ(found.tables[0].jump, 0x59cu);
  EXPECT_EQ(found.tables[0].table, 0x5a0u);
  EXPECT_EQ(found.tables[0].form, JumpTableForm::table_relative);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x5b0, 0x5b8, 0x5b0}));
}

// z/Architecture's switches (argcase at -O2, as its gcc and clang make
// them): a table in the read-only data whose address larl forms, its
// entries added to that address: gcc's 8-byte ones (lg, b 0(%r2,%r1)),
// clang's 4-byte ones (agf, br). The range test lets six entries through:
// gcc compares with clfi, clang with a compare and branch that names its
// target after the bound (clijh %r0,5,...). Position-dependent gcc code
// keeps the targets' addresses themselves (lg, then br). A seventh entry
// that also lands in the function lies beyond the bound and is no entry.
TEST(JumpTables, ReadsZArchitectureTablesOfOffsetsAndOfAddresses) {
  struct Row {
    const char* compiler;
    const char* code;
    uint64_t jump, table;
    unsigned entry_size;
    std::vector<uint64_t> targets;
    JumpTableForm form = JumpTableForm::table_relative;
  };
  const Row rows[] = {
      {"gcc", R"(
0000000000000628 <main>:
 628:	stmg	%r14,%r15,112(%r15)
 62e:	ahi	%r2,-2
 632:	lay	%r15,-160(%r15)
 638:	clfi	%r2,5
 63e:	jle	65a <main+0x32>
 642:	larl	%r2,824 <_IO_stdin_used+0x2c>
 648:	brasl	%r14,608 <puts@plt>
 64e:	lghi	%r2,0
 652:	lmg	%r14,%r15,272(%r15)
 658:	br	%r14
 65a:	risbgz	%r2,%r2,29,60,3
 660:	larl	%r1,830 <_IO_stdin_used+0x38>
 666:	lg	%r2,0(%r2,%r1)
 66c:	b	0(%r2,%r1)
 670:	larl	%r2,816 <_IO_stdin_used+0x1e>
 676:	brasl	%r14,608 <puts@plt>
 67c:	j	64e <main+0x26>
 680:	larl	%r2,81c <_IO_stdin_used+0x24>
 686:	brasl	%r14,608 <puts@plt>
 68c:	j	64e <main+0x26>
 690:	larl	%r2,7fc <_IO_stdin_used+0x4>
 696:	brasl	%r14,608 <puts@plt>
 69c:	j	64e <main+0x26>
)",
       0x66c, 0x830, 8, {0x690, 0x680, 0x670, 0x680, 0x690, 0x670}},
      {"clang", R"(
00000000000007d0 <main>:
 7d0:	stmg	%r14,%r15,112(%r15)
 7d6:	aghi	%r15,-160
 7da:	ahik	%r0,%r2,-2
 7e0:	clijh	%r0,5,80e <main+0x3e>
 7e6:	llgfr	%r0,%r0
 7ea:	sllg	%r1,%r0,2
 7f0:	larl	%r3,830 <_IO_stdin_used+0x4>
 7f6:	agf	%r3,0(%r3,%r1)
 7fc:	lgrl	%r2,1fa0 <_GLOBAL_OFFSET_TABLE_+0x18>
 802:	br	%r3
 804:	lgrl	%r2,1fa8 <_GLOBAL_OFFSET_TABLE_+0x20>
 80a:	j	83c <main+0x6c>
 80e:	lgrl	%r2,1fb0 <_GLOBAL_OFFSET_TABLE_+0x28>
 814:	j	83c <main+0x6c>
 818:	lgrl	%r2,1fb8 <_GLOBAL_OFFSET_TABLE_+0x30>
 81e:	j	83c <main+0x6c>
 822:	lgrl	%r2,1fc0 <_GLOBAL_OFFSET_TABLE_+0x38>
 828:	j	83c <main+0x6c>
 83c:	brasl	%r14,6b0 <puts@plt>
 842:	br	%r14
)",
       0x802, 0x830, 4, {0x804, 0x818, 0x822, 0x80e, 0x804, 0x828}},
      {"gcc, position-dependent", R"(
00000000010004b8 <main>:
 10004b8:	stmg	%r14,%r15,112(%r15)
 10004be:	ahi	%r2,-2
 10004c2:	lay	%r15,-160(%r15)
 10004c8:	clfi	%r2,5
 10004ce:	jle	10004ea <main+0x32>
 10004d2:	larl	%r2,10006a4 <_IO_stdin_used+0x2c>
 10004d8:	brasl	%r14,1000498 <puts@plt>
 10004de:	lghi	%r2,0
 10004e2:	lmg	%r14,%r15,272(%r15)
 10004e8:	br	%r14
 10004ea:	risbgz	%r2,%r2,29,60,3
 10004f0:	larl	%r1,10006b0 <_IO_stdin_used+0x38>
 10004f6:	lg	%r1,0(%r2,%r1)
 10004fc:	br	%r1
 10004fe:	larl	%r2,1000696 <_IO_stdin_used+0x1e>
 1000504:	brasl	%r14,1000498 <puts@plt>
 100050a:	j	10004de <main+0x26>
 100050e:	larl	%r2,100069c <_IO_stdin_used+0x24>
 1000514:	brasl	%r14,1000498 <puts@plt>
 100051a:	j	10004de <main+0x26>
 100051e:	larl	%r2,100067c <_IO_stdin_used+0x4>
 1000524:	brasl	%r14,1000498 <puts@plt>
 100052a:	j	10004de <main+0x26>
)",
       0x10004fc, 0x10006b0, 8, {0x100051e, 0x100050e, 0x10004fe, 0x100051e, 0x100050e, 0x10004fe},
       JumpTableForm::absolute},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.compiler);
    Disassembly d = parse_objdump(row.code);
    const Function& fn = d.functions.begin()->second;
    // The table big-endian, each entry the target less the table's address
    // (or the target itself), then one more entry that lands in the function.
    const bool relative = row.form == JumpTableForm::table_relative;
    std::vector<uint64_t> entries = row.targets;
    entries.push_back(row.targets.front());
    std::string bytes;
    for (uint64_t target : entries)
      for (unsigned i = row.entry_size; i-- > 0;)
        bytes.push_back(static_cast<char>((relative ? target - row.table : target) >> (8 * i)));
    bytes += std::string(16, '\0');
    ProgramMemory memory{true, 64, {}, {}};
    memory.regions.push_back({row.table, bytes, false});
    memory.regions.push_back({fn.address, std::string(0x80, '\0'), true});
    JumpTableSearch found = find_jump_tables(fn, fn.instructions.back().address + 2, isa_of_family("s390x"), memory);
    ASSERT_TRUE(found.problems.empty()) << found.problems.front();
    ASSERT_EQ(found.tables.size(), 1u);
    EXPECT_EQ(found.tables[0].jump, row.jump);
    EXPECT_EQ(found.tables[0].table, row.table);
    EXPECT_EQ(found.tables[0].entry_size, row.entry_size);
    EXPECT_EQ(found.tables[0].form, row.form);
    EXPECT_EQ(found.tables[0].targets, row.targets);
  }
}


// gcc's SuperH switch: mova forms the table's address in the code after
// the jump, a load of the entry's size reads it (signed bytes when
// optimised, words at -O0), and braf adds it to its own address plus 4.
// objdump reads the table's bytes as instructions. Each row is such a
// switch with its table's bytes; the case blocks start where the table
// ends, one of them before the jump (a negative entry).
struct SuperHSwitch {
  const char* about;
  const char* load;  // the entry's load, and what comes before it
  unsigned size;
  std::vector<uint64_t> targets;
};

TEST(JumpTables, ReadsSuperHTablesOfOffsetsFromTheJump) {
  const std::vector<SuperHSwitch> rows = {
      {"signed bytes", " 40a:\tmov.b\t@(r0,r4),r4\n", 1, {0x420, 0x424, 0x408, 0x420, 0x428, 0x424}},
      {"words", " 40a:\tmov.l\t@(r0,r4),r4\n", 4, {0x430, 0x434, 0x408, 0x438, 0x430, 0x434}},
  };
  for (const auto& row : rows) {
    const uint64_t base = 0x410, table = 0x414, code = table + row.targets.size() * row.size;
    std::string bytes(0x40, '\0');
    for (size_t i = 0; i < row.targets.size(); ++i) {
      const uint64_t entry = row.targets[i] - base;  // wraps for a target before the base
      for (unsigned b = 0; b < row.size; ++b) bytes[table - 0x400 + i * row.size + b] = static_cast<char>(entry >> (8 * b));
    }
    std::string text = "\n00000400 <main>:\n 400:\tadd\t#-2,r4\n 402:\tmov\t#5,r1\n 404:\tcmp/hi\tr1,r4\n"
                       " 406:\tbt\t43c <main+0x3c>\n 408:\tmova\t414 <main+0x14>,r0\n";
    text += row.load;
    text += " 40c:\tbraf\tr4\n 40e:\tnop\t\n 410:\tnop\t\n 412:\tnop\t\n";
    // The table's bytes, as objdump takes them for instructions.
    std::ostringstream rest;
    rest << std::hex;
    for (uint64_t at = table; at < code; at += 2) rest << " " << at << ":\tsts\tmach,r14\n";
    for (uint64_t at = code; at < 0x440; at += 2) rest << " " << at << ":\tmov\t#1,r0\n";
    text += rest.str();
    Disassembly d = parse_objdump(text);
    const Function& fn = d.functions.begin()->second;
    ProgramMemory memory{false, 32, {}, {}};
    memory.regions.push_back({0x400, bytes, true});
    JumpTableSearch found = find_jump_tables(fn, 0x440, isa_of_family("sh4"), memory);
    ASSERT_TRUE(found.problems.empty()) << row.about << ": " << found.problems.front();
    ASSERT_EQ(found.tables.size(), 1u) << row.about;
    const JumpTable& t = found.tables[0];
    EXPECT_EQ(t.jump, 0x40cu) << row.about;
    EXPECT_EQ(t.table, table) << row.about;
    EXPECT_EQ(t.form, JumpTableForm::code_relative) << row.about;
    EXPECT_EQ(t.base, base) << row.about;
    EXPECT_EQ(t.scale, 1u) << row.about;
    EXPECT_EQ(t.entry_size, row.size) << row.about;
    EXPECT_EQ(t.targets, row.targets) << row.about;
  }
}

// A SuperH tail call: the callee's address comes from the literal pool
// into a register, and `jmp @r0` goes there after a bit test (tst #1,r0,
// which reads as a comparison with 1). With the pool's word as its target
// the jump is a jump to c1, not a dispatch without a table.
TEST(JumpTables, ASuperHJumpToAPoolAddressIsNoDispatch) {
  Disassembly d = parse_objdump(R"(
004004d0 <c2>:
  4004d0:	mov	r4,r0
  4004d2:	tst	#1,r0
  4004d4:	bt	4004dc <c2+0xc>
  4004d6:	mov.l	4004e0 <c2+0x10>,r0	! 4004e4 <c1>
  4004d8:	jmp	@r0
  4004da:	nop	
  4004dc:	rts	
  4004de:	nop	
  4004e0:	mov.b	r14,@(r0,r4)
  4004e2:	.word 0x0040
)");
  const Function& fn = d.functions.at("c2");
  ProgramMemory memory{false, 32, {}, {}};
  memory.regions.push_back({0x4004d0, std::string(0x14, '\0'), true});
  JumpTableSearch found = find_jump_tables(fn, 0x4004e4, isa_of_family("sh4"), memory);
  EXPECT_TRUE(found.problems.empty()) << found.problems.front();
  EXPECT_TRUE(found.tables.empty());
  EXPECT_TRUE(found.tail_calls.empty());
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
  EXPECT_EQ(found.tables[0].form, JumpTableForm::base_relative);
  EXPECT_EQ(found.tables[0].entry_size, 4u);
  EXPECT_EQ(found.tables[0].base, gp);
  EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x120000458, 0x120000460, 0x120000458, 0x120000468}));
}

// gcc's 64-bit PowerPC switch: the index masked and scaled by 4 in one
// rldic, the table's address formed from the TOC, and the table placed
// right after the bctr, words of offsets from the table's own start; the
// traceback table after the function's code is no entry.
TEST(JumpTables, ReadsAPowerPc64TableOfOffsetsAfterTheJump) {
  Disassembly d = parse_objdump(R"(
0000000000000780 <.main>:
 780:	addis   r10,r2,-2
 784:	addi    r10,r10,-30540
 788:	rldic   r3,r3,2,61
 78c:	lwax    r9,r10,r3
 790:	add     r9,r9,r10
 794:	mtctr   r9
 798:	bctr
 79c:	.long 0x14
 7a0:	.long 0x18
 7a4:	.long 0x14
 7a8:	.long 0x1c
 7ac:	blr
 7b0:	li      r3,1
 7b4:	li      r3,2
 7b8:	blr
 7bc:	.long 0x0
 7c0:	.long 0x1
)");
  const Function& fn = d.functions.begin()->second;
  EXPECT_EQ(fn.name, "main");
  ProgramMemory memory{true, 64, {}, {}};
  std::string bytes(0x48, '\0');
  for (auto [at, value] : {std::pair{0x1c, 0x14}, {0x20, 0x18}, {0x24, 0x14}, {0x28, 0x1c}, {0x40, 0x1}})
    bytes[at + 3] = static_cast<char>(value);
  memory.regions.push_back({0x780, bytes, true});
  for (const char* family : {"powerpc64", "powerpc64le"}) {
    SCOPED_TRACE(family);
    const Isa& isa = isa_of_family(family);
    EXPECT_EQ(mask_of(fn.instructions[2], isa), 1u);  // rldic r3,r3,2,61: bit 0 of the index, times 4
    if (isa.little_endian) continue;  // the bytes above are big-endian
    JumpTableSearch found = find_jump_tables(fn, 0x7c4, isa, memory);
    ASSERT_TRUE(found.problems.empty()) << found.problems.front();
    ASSERT_EQ(found.tables.size(), 1u);
    EXPECT_EQ(found.tables[0].jump, 0x798u);
    EXPECT_EQ(found.tables[0].table, 0x79cu);
    EXPECT_EQ(found.tables[0].form, JumpTableForm::table_relative);
    EXPECT_EQ(found.tables[0].entry_size, 4u);
    EXPECT_EQ(found.tables[0].targets, (std::vector<uint64_t>{0x7b0, 0x7b4, 0x7b0, 0x7b8}));
  }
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
  EXPECT_EQ(found.tables[0].form, JumpTableForm::base_relative);
  EXPECT_EQ(found.tables[0].base, gp);
  EXPECT_EQ(found.tables[0].base_name, "_gp");
  EXPECT_EQ(found.tables[0].targets, targets);

  EXPECT_TRUE(find_jump_tables(fn, 0x9f0, isa_of_family("mips"), memory).tables.empty());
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
  EXPECT_EQ(found.tables[0].form, JumpTableForm::table_relative);
  EXPECT_EQ(found.tables[0].targets,
            (std::vector<uint64_t>{0x72c, 0x6cc, 0x6e4, 0x6fc, 0x714, 0x6b4, 0x6b4, 0x6b4}));
}

}  // namespace
}  // namespace suite
