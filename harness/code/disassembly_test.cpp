/*
 * Feeds hand-written objdump text to the parser and checks the functions, operands, targets and
 * names that come out. The first listing mixes x86, ARM and SPARC lines under one function, which
 * works because parsing takes no instruction set. The second uses mangled C++ symbols to pin when
 * a source name finds exactly one function; its data object is assigned by hand, since the listing
 * holds only code.
 */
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

}  // namespace
}  // namespace suite
