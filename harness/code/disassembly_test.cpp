#include "disassembly.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(Disassembly, KeepsLocalLabelsInsideTheirFunctionAndSplitsComments) {
  Disassembly d = parse_objdump(R"(
00001060 <main>:
    107f:	ja     1112 <.L2>
    108e:	jmp    *%edx
00001112 <.L2>:
    1112:	sub    $0xc,%esp
    1116:	lea    0xfaf(%rip),%rdi        # 2021 <_IO_stdin_used+0x21>
 41a:	ldr	r0, [pc, #72]	@ (464 <main+0x5c>)
 6e4:	ld  [ %fp + 0x40 ], %i5
)");
  ASSERT_TRUE(d.find("main"));
  EXPECT_FALSE(d.find(".L2"));
  const auto& code = d.find("main")->instructions;
  // The addresses fall back from 1116 to 41a, so the indexes below also pin that instructions keep
  // the order of the text.
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code[0].target_name, ".L2");
  EXPECT_EQ(code[3].operands, "0xfaf(%rip),%rdi");
  // The target is the annotated address 2021, not the displacement 0xfaf.
  EXPECT_EQ(*code[3].target, 0x2021u);
  EXPECT_EQ(code[4].operands, "r0, [pc, #72]");
  EXPECT_EQ(code[5].operand_list(), (std::vector<std::string>{"[ %fp + 0x40 ]", "%i5"}));
  EXPECT_EQ(plain_symbol("00008000.got2.plt_pic32.puts@@GLIBC_2.0"), "puts");
  EXPECT_EQ(plain_symbol("printf@plt"), "printf");
}

TEST(Disassembly, FindsACxxFunctionOrObjectByItsSourceName) {
  Disassembly d = parse_objdump(R"(
000000000000a230 <_ZN4CWnd8OnWndMsgEjmlPl>:
    a230:	ret
00000000000058cc <_ZN11CDimtextDlg7OnPaintEv.cold>:
    58cc:	ret
0000000000007e20 <_ZN11CDimtextDlg7OnPaintEv>:
    7e20:	ret
0000000000008aa0 <_ZN3CDC12SelectObjectEP4CPen>:
    8aa0:	ret
0000000000008b00 <_ZN3CDC12SelectObjectEP5CFont>:
    8b00:	ret
)");
  d.data_objects = {{"_ZTV11CDimtextDlg", 0x2c950, 0x88}};
  ASSERT_TRUE(d.find("CWnd::OnWndMsg"));
  EXPECT_EQ(d.find("CWnd::OnWndMsg")->address, 0xa230u);
  // The compiler's clone of a function is not the function.
  ASSERT_TRUE(d.find("CDimtextDlg::OnPaint"));
  EXPECT_EQ(d.find("CDimtextDlg::OnPaint")->address, 0x7e20u);
  // An overloaded name names no one function.
  EXPECT_FALSE(d.find("CDC::SelectObject"));
  EXPECT_TRUE(d.find("_ZN3CDC12SelectObjectEP4CPen"));
  ASSERT_TRUE(d.find_object("vtable for CDimtextDlg"));
  EXPECT_EQ(d.find_object("vtable for CDimtextDlg")->address, 0x2c950u);
  EXPECT_FALSE(d.find_object("vtable for CDialog"));
}

// SuperH calls through a register that a literal-pool load set take the
// pool's word as their target, named where the binary has symbols; a call
// whose register was written again after the load keeps none. The pool's
// words, which objdump decodes as instructions (a bsr here), are data.
TEST(Disassembly, ASuperHCallTakesItsTargetFromTheLiteralPool) {
  Disassembly d = parse_objdump(R"(
004004d4 <main>:
  4004d4:	mov.l	4004f0 <main+0x1c>,r1	! 4004a8 <proc1>
  4004d6:	jsr	@r1
  4004d8:	nop	
  4004da:	mov.l	4004f4 <main+0x20>,r1	! 400420
  4004dc:	jsr	@r1
  4004de:	nop	
  4004e0:	mov.l	4004f0 <main+0x1c>,r1	! 4004a8 <proc1>
  4004e2:	add	#4,r1
  4004e4:	jsr	@r1
  4004e6:	nop	
  4004e8:	rts	
  4004ea:	nop	
  4004ec:	nop	
  4004ee:	nop	
  4004f0:	bsr	3ffbd4 <main-0x900>
  4004f2:	.word 0x0040
  4004f4:	mov.b	r10,@(r0,r3)
  4004f6:	.word 0x0040
)");
  const auto& code = d.functions.at("main").instructions;
  ASSERT_EQ(code.size(), 18u);
  ASSERT_TRUE(code[1].target);
  EXPECT_EQ(*code[1].target, 0x4004a8u);
  EXPECT_EQ(code[1].target_name, "proc1");
  ASSERT_TRUE(code[4].target) << "an unnamed pool word is still the target";
  EXPECT_EQ(*code[4].target, 0x400420u);
  EXPECT_EQ(code[4].target_name, "");
  EXPECT_FALSE(code[8].target) << "r1 was changed after its load";
  for (size_t i = 14; i < 18; ++i) {
    EXPECT_EQ(code[i].mnemonic, ".pool") << "at " << std::hex << code[i].address;
    EXPECT_FALSE(code[i].target);
  }
  EXPECT_EQ(code[13].mnemonic, "nop") << "only the words the loads read are data";
}

// Position-independent SuperH code calls through bsrf, which adds the
// offset that a pool load set (here -0x2fe, then a half-word's -4) to its
// own address plus 4; the function that starts there names the target.
TEST(Disassembly, ASuperHRelativeCallTakesItsTargetFromThePoolOffset) {
  Disassembly d = parse_objdump(R"(
00000484 <puts@plt>:
 484:	mov.l	48c <puts@plt+0x8>,r0
 486:	jmp	@r0
 488:	nop	

0000077c <main>:
 77c:	mov.l	7d8 <main+0x5c>,r1	! fffffd02
 77e:	bsrf	r1
 780:	nop	
 782:	mov.w	7dc <main+0x60>,r2	! fffc
 784:	bsrf	r2
 786:	nop	
)");
  const auto& code = d.functions.at("main").instructions;
  ASSERT_TRUE(code[1].target);
  EXPECT_EQ(*code[1].target, 0x484u);
  EXPECT_EQ(code[1].target_name, "puts@plt");
  ASSERT_TRUE(code[4].target);
  EXPECT_EQ(*code[4].target, 0x784u);
  EXPECT_EQ(code[4].target_name, "") << "no function starts there";
}

// 64-bit PowerPC: ELFv1's objdump names a function's code ".f" after its
// descriptor's symbol f, while the section's own label keeps its dot; an
// ELFv2 function that sets up its TOC at its global entry (from r12, or at
// a fixed address in a program loaded at one) is called at its local entry,
// f+0x8, which is a call of f; a function without that set-up is not.
TEST(Disassembly, NamesPowerPc64FunctionsByTheirSymbols) {
  Disassembly v1 = parse_objdump(R"(
Disassembly of section .plt:

0000000000000760 <.plt>:
 760:	.long 0x0
Disassembly of section .text:

0000000000000780 <.main>:
 780:	bl      7c0 <.duoseries>
 784:	b       790 <.main+0x10>
 788:	bl      760 <.plt>
00000000000007c0 <.duoseries>:
 7c0:	blr
)");
  ASSERT_TRUE(v1.find("main"));
  EXPECT_TRUE(v1.find("duoseries"));
  EXPECT_TRUE(v1.find(".plt"));
  EXPECT_FALSE(v1.find(".main"));
  const auto& main = v1.find("main")->instructions;
  EXPECT_EQ(main[0].target_name, "duoseries");
  EXPECT_EQ(main[1].target_name, "main+0x10");
  EXPECT_EQ(main[2].target_name, ".plt");

  Disassembly v2 = parse_objdump(R"(
00000000000007dc <c2>:
 7dc:	addis   r2,r12,2
 7e0:	addi    r2,r2,-32000
 7e4:	bl      82c <c1+0x8>
 7e8:	bl      864 <fixed+0x8>
 7ec:	bl      88c <leaf+0x8>
 7f0:	b       7e4 <c2+0x8>
0000000000000824 <c1>:
 824:	addis   r2,r12,2
 828:	addi    r2,r2,-32072
 82c:	blr
000000000000085c <fixed>:
 85c:	lis     r2,4110
 860:	addi    r2,r2,31488
 864:	blr
0000000000000884 <leaf>:
 884:	addi    r3,r3,1
 888:	addi    r3,r3,2
 88c:	blr
)");
  const auto& c2 = v2.find("c2")->instructions;
  EXPECT_EQ(c2[2].target_name, "c1");
  EXPECT_EQ(*c2[2].target, 0x82cu);  // the address stays the branch's own
  EXPECT_EQ(c2[3].target_name, "fixed");
  EXPECT_EQ(c2[4].target_name, "leaf+0x8");
  EXPECT_EQ(c2[5].target_name, "c2");
}

}  // namespace
}  // namespace suite
