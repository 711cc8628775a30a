/*
 * Builds one small template by hand and checks that its fields are read back, that each shorter
 * prefix of it is refused, and that the classic form is refused by name. The template has a font
 * and a control with creation data, so the optional parts are covered too. Its last byte belongs
 * to that creation data, which is why even a cut of one byte must fail.
 */
#include "res/dialog_template.h"

#include "res/res_file.h"
#include "res/test_bytes.h"

#include <gtest/gtest.h>

using res::test::Bytes;

namespace {

// Values as a resource compiler writes them for a captioned popup dialog.
constexpr std::uint32_t kPopup = 0x80000000, kCaption = 0x00C00000, kVisible = 0x10000000;
constexpr std::uint32_t kAppWindow = 0x00040000;  // extended style
constexpr unsigned kDefaultCharset = 1;
constexpr std::uint32_t kOkId = 1;

Bytes dialog_with_control() {
  Bytes t;
  // Version, signature, help id, extended style, style and the number of controls. The font bit in
  // the style must agree with the font fields written below.
  t.u16(1).u16(0xFFFF).u32(0).u32(kAppWindow).u32(kPopup | kCaption | res::kStyleSetFont).u16(1);
  t.u16(0).u16(0).u16(379).u16(127);
  // The two zero words are an absent menu and the default window class.
  t.u16(0).u16(0).wstr("Dimtext");
  // Point size, weight, italic flag, character set and typeface.
  t.u16(8).u16(400).u8(1).u8(kDefaultCharset).wstr("MS Sans Serif");
  t.pad4();  // each control starts on a four-byte boundary
  t.u32(0).u32(0).u32(kVisible).u16(7).u16(8).u16(50).u16(14).u32(kOkId);
  // 0xFFFF announces the class as the ordinal 0x0080. After the title, 2 is the length of the
  // creation data that follows.
  t.u16(0xFFFF).u16(0x0080).wstr("OK").u16(2).u8(0xAB).u8(0xCD);
  return t;
}

}  // namespace

TEST(DialogTemplate, ReadsTheExtendedFormWithFontAndControls) {
  const auto t = res::parse_dialog_template(dialog_with_control().span());
  EXPECT_EQ(t.ex_style, kAppWindow);
  EXPECT_EQ(t.cx, 379);
  EXPECT_EQ(t.cy, 127);
  EXPECT_EQ(t.caption, "Dimtext");
  ASSERT_TRUE(t.has_font);
  EXPECT_EQ(t.point_size, 8);
  EXPECT_EQ(t.weight, 400);
  EXPECT_TRUE(t.italic);
  EXPECT_EQ(t.typeface, "MS Sans Serif");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].id, kOkId);
  // The comparison covers is_id, id and name, so a class read as a string would not match.
  EXPECT_EQ(t.items[0].window_class, res::res_id(0x0080));
  EXPECT_EQ(t.items[0].title.name, "OK");
  EXPECT_EQ(t.items[0].creation_data, (std::vector<std::uint8_t>{0xAB, 0xCD}));
}

TEST(DialogTemplate, RefusesEveryTruncation) {
  // Cutting the template anywhere must give an error, never a read past it.
  Bytes full = dialog_with_control();
  // The loop stops short of the full size, because the uncut template is valid.
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<std::uint8_t> cut(full.vec().begin(), full.vec().begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(res::parse_dialog_template(cut), res::ResourceError) << "cut at " << n;
  }
}

TEST(DialogTemplate, RefusesTheClassicForm) {
  Bytes t;
  // The low half of the style is read as version 0, so parsing stops at the first check and the
  // later fields are never reached.
  t.u32(kPopup).u32(0).u16(0).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0);
  try {
    res::parse_dialog_template(t.span());
    FAIL() << "accepted";
  } catch (const res::ResourceError& e) {
    EXPECT_NE(std::string(e.what()).find("only the extended form"), std::string::npos) << e.what();
  }
}
