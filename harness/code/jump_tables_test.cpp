#include "jump_tables.h"

#include <gtest/gtest.h>

#include <sstream>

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
    EXPECT_EQ(t.form, "code-relative") << row.about;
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

}  // namespace
}  // namespace suite
