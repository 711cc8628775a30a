/*
 * Checks the icon code against images and groups built by hand. One valid 4-bit image serves both
 * decoding tests: it is decoded pixel by pixel, then cut at each length and damaged one byte at a
 * time to see that the right check refuses it. The group test reads two entries and chooses
 * between them by size.
 */
#include "res/icon_group.h"

#include "res/test_bytes.h"

#include <gtest/gtest.h>

using res::test::Bytes;

namespace {

// A 4 x 2 image of four bits per pixel: top row palette 1,2,3,4, bottom row
// 5,6,7,8; the mask makes the bottom-right pixel transparent.
Bytes image_4bpp() {
  Bytes b;
  // The height of 4 counts two colour rows and two mask rows. The 16 near the end is the number of
  // palette colours.
  b.u32(40).u32(4).u32(4).u16(1).u16(4).u32(0).u32(0).u32(0).u32(0).u32(16).u32(0);
  for (unsigned i = 0; i < 16; ++i) b.u8(i).u8(0x10 * i).u8(0xFF - i).u8(0);  // blue, green, red
  // Four pixels of 4 bits fill two bytes; the two zeros pad the row to four.
  b.u8(0x56).u8(0x78).u8(0).u8(0);  // bottom row first
  b.u8(0x12).u8(0x34).u8(0).u8(0);
  // 0x10 sets bit 4, which is pixel 3 because bit 7 is pixel 0.
  b.u8(0x10).u8(0).u8(0).u8(0);  // bottom row mask: pixel 3 transparent
  b.u8(0).u8(0).u8(0).u8(0);
  return b;
}

}  // namespace

TEST(IconImage, DecodesPalettedPixelsBottomUpWithTheMask) {
  const auto img = res::decode_icon_image(image_4bpp().span());
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(img.bits_per_pixel, 4);
  ASSERT_EQ(img.palette.size(), 16u);
  // Entry 1 gives 0xFE1001. The channels follow different formulas, so swapped channels would
  // show.
  auto rgb = [](unsigned i) { return ((0xFFu - i) << 16) | ((0x10u * i) << 8) | i; };
  EXPECT_EQ(img.argb[0], 0xFF000000u | rgb(1));  // top left
  EXPECT_EQ(img.argb[3], 0xFF000000u | rgb(4));
  EXPECT_EQ(img.argb[4], 0xFF000000u | rgb(5));  // bottom left
  EXPECT_EQ(img.argb[7], rgb(8));                // transparent: alpha 0
  EXPECT_FALSE(img.mask_all_clear);
}

TEST(IconImage, RefusesTruncationAndBadHeaders) {
  Bytes full = image_4bpp();
  // The image ends with its mask rows and has no optional tail, so each shorter length must be
  // refused.
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<std::uint8_t> cut(full.vec().begin(), full.vec().begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(res::decode_icon_image(cut), res::ResourceError) << "cut at " << n;
  }
  struct Case {
    std::size_t offset;
    std::uint8_t value;
    const char* message;
  };
  // Each offset is the low byte of a header field. Height 5 is odd and so cannot hold equal colour
  // and mask halves; 17 colours exceed the 16 that 4 bits allow.
  const Case cases[] = {
      {0, 12, "header size"},      {8, 5, "bad image size"},     {14, 3, "unsupported depth"},
      {16, 1, "compressed"},       {32, 17, "palette larger"},
  };
  for (const auto& c : cases) {
    Bytes b = image_4bpp();
    b.vec()[c.offset] = c.value;
    try {
      res::decode_icon_image(b.span());
      ADD_FAILURE() << "accepted a change at " << c.offset;
    } catch (const res::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(IconGroup, ReadsEntriesAndChoosesTheNearestSize) {
  Bytes g;
  g.u16(0).u16(1).u16(2);
  // The ids run against the file order, so a mix-up of position and id would show. 296 is 40
  // header, 64 palette, 128 colour and 64 mask bytes.
  g.u8(16).u8(16).u8(16).u8(0).u16(1).u16(4).u32(296).u16(2);
  g.u8(32).u8(32).u8(16).u8(0).u16(1).u16(4).u32(744).u16(1);
  const auto group = res::parse_icon_group(g.span());
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[1].bytes_in_res, 744u);
  EXPECT_EQ(res::choose_icon(group, 32)->id, 1);
  EXPECT_EQ(res::choose_icon(group, 16)->id, 2);
  EXPECT_EQ(res::choose_icon(group, 24)->id, 1);  // larger wins over smaller
  g.u8(0);
  EXPECT_THROW(res::parse_icon_group(g.span()), res::ResourceError);  // trailing byte
}
