/*
 * Reads the list of images in an icon group, picks the entry that best fits a wanted size, and
 * decodes a bitmap image to ARGB. The steps are joined by the caller: the id of the chosen entry
 * names the icon resource whose bytes go to decode_icon_image. The image's own header decides how
 * it is decoded; the group entry is not consulted. Malformed bytes throw a ResourceError.
 */
#include "res/icon_group.h"

#include <cstdlib>

namespace res {

std::vector<IconGroupEntry> parse_icon_group(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes, "icon group");
  const std::uint16_t reserved = in.u16();
  const std::uint16_t type = in.u16();
  if (reserved != 0 || type != 1) in.fail("not an icon group (reserved/type must be 0/1)");
  const std::uint16_t count = in.u16();
  // Refusing an empty group means that choose_icon finds an entry in whatever this function
  // returns.
  if (count == 0) in.fail("icon group lists no images");
  std::vector<IconGroupEntry> out;
  for (std::uint16_t i = 0; i < count; ++i) {
    IconGroupEntry e;
    e.width = in.u8();
    e.height = in.u8();
    if (e.width == 0) e.width = 256;
    if (e.height == 0) e.height = 256;
    e.color_count = in.u8();
    in.u8();
    e.planes = in.u16();
    e.bit_count = in.u16();
    e.bytes_in_res = in.u32();
    e.id = in.u16();
    out.push_back(e);
  }
  // The count must account for the whole resource: two entries take 6 + 2 * 14 = 34 bytes.
  if (!in.at_end()) in.fail("trailing bytes after the last group entry");
  return out;
}

IconImage decode_icon_image(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes, "icon image");
  // Tested before the header size, which would otherwise be blamed for the PNG signature. The
  // length test comes first to keep the indexing in bounds.
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') {
    in.fail("PNG-compressed icon images are not supported");
  }
  const std::uint32_t header_size = in.u32();
  if (header_size != 40) in.fail("bitmap header size " + std::to_string(header_size) + ", expected 40");
  const std::int32_t width = static_cast<std::int32_t>(in.u32());
  const std::int32_t height2 = static_cast<std::int32_t>(in.u32());
  const std::uint16_t planes = in.u16();
  const std::uint16_t bpp = in.u16();
  const std::uint32_t compression = in.u32();
  in.u32();  // image size, may be 0
  in.u32();  // x pixels per metre
  in.u32();  // y pixels per metre
  std::uint32_t colors_used = in.u32();
  in.u32();  // important colours
  // These limits come before any size is computed from the fields, so the row sizes and the pixel
  // buffer stay small. A 32 x 32 icon has a stored height of 64.
  if (width <= 0 || width > 256 || height2 <= 0 || height2 % 2 != 0 || height2 / 2 > 256) {
    in.fail("bad image size " + std::to_string(width) + "x" + std::to_string(height2) +
            " (height must count colour and mask rows, at most 256 each)");
  }
  if (planes != 1) in.fail("planes must be 1");
  if (compression != 0) in.fail("compressed bitmaps are not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 32) {
    in.fail("unsupported depth of " + std::to_string(bpp) + " bits per pixel");
  }
  IconImage img;
  img.width = width;
  img.height = height2 / 2;
  img.bits_per_pixel = bpp;
  if (bpp <= 8) {
    const std::uint32_t max_colors = 1u << bpp;
    // Zero stands for a full palette, which is 16 colours at 4 bits per pixel.
    if (colors_used == 0) colors_used = max_colors;
    if (colors_used > max_colors) in.fail("palette larger than the depth allows");
    for (std::uint32_t i = 0; i < colors_used; ++i) {
      // Separate declarators are evaluated left to right, so the file order blue, green, red
      // holds. Calls inside one expression would have no such order.
      const std::uint8_t b = in.u8(), g = in.u8(), r = in.u8();
      in.u8();
      img.palette.push_back((static_cast<std::uint32_t>(r) << 16) | (g << 8) | b);
    }
  }
  // Rows are rounded up to whole 32-bit units: 4 pixels of 4 bits give (16 + 31) / 32 = 1 unit, so
  // 4 bytes.
  const std::size_t color_stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  const std::size_t mask_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  // These two reads prove that all rows are present; the pixel loops below index the spans without
  // further checks.
  auto color = in.bytes(color_stride * img.height, "colour rows");
  auto mask = in.bytes(mask_stride * img.height, "mask rows");
  if (!in.at_end()) in.fail("trailing bytes after the mask");
  img.argb.resize(static_cast<std::size_t>(img.width) * img.height);
  for (int row = 0; row < img.height; ++row) {
    // Rows are stored bottom-up, so output row 0 comes from the last stored row.
    const std::uint8_t* c = color.data() + color_stride * (img.height - 1 - row);
    const std::uint8_t* m = mask.data() + mask_stride * (img.height - 1 - row);
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t rgb = 0;
      std::uint32_t alpha = 0xFF;
      if (bpp == 32) {
        const std::uint8_t* p = c + 4 * x;
        rgb = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        alpha = p[3];
      } else {
        const int per_byte = 8 / bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 0 shifts by 4 and
        // x = 1 by 0, so the byte 0x12 gives indexes 1 and 2.
        const int shift = 8 - bpp * (1 + x % per_byte);
        const std::uint32_t index = (c[x / per_byte] >> shift) & ((1u << bpp) - 1);
        // The palette may be shorter than the depth allows, so an index can lie beyond it.
        if (index >= img.palette.size()) in.fail("pixel refers past the palette");
        rgb = img.palette[index];
      }
      const bool transparent = (m[x / 8] >> (7 - x % 8)) & 1;
      // A set mask bit overrides the alpha of a 32-bit pixel too; the colour is kept.
      if (transparent) {
        img.mask_all_clear = false;
        alpha = 0;
      }
      img.argb[static_cast<std::size_t>(row) * img.width + x] = (alpha << 24) | rgb;
    }
  }
  return img;
}

const IconGroupEntry* choose_icon(const std::vector<IconGroupEntry>& group, int size) {
  const IconGroupEntry* best = nullptr;
  auto score = [size](const IconGroupEntry& e) {
    // Lower is better: exact, then larger (scaled down), then smaller.
    int d = e.width - size;
    // Only the width counts. The nearer size wins, and the odd 1 favours the larger at equal
    // distance: for size 24, width 32 gives 16 and width 16 gives 17.
    int distance = d >= 0 ? d * 2 : -d * 2 + 1;
    // The factor 64 keeps the usual depths, up to 32, from outweighing a step in distance, so
    // depth only decides between equal distances.
    return distance * 64 - e.bit_count;
  };
  for (const auto& e : group) {
    // The strict comparison keeps the earlier entry on a tie. The result points into the group,
    // which must outlive it.
    if (!best || score(e) < score(*best)) best = &e;
  }
  return best;
}

}  // namespace res
