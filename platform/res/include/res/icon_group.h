// Icon groups and the icon images they list.
//
// A group is a header (reserved 0, type 1, count) and one 14-byte entry per
// image: width, height, colour count, reserved, planes, bits per pixel, byte
// size and the identifier of the icon resource that holds the image. An
// image is a device-independent bitmap: a 40-byte header whose height counts
// the colour rows and the mask rows together, the palette, the colour rows
// bottom-up and a one-bit transparency mask, rows padded to four bytes.
#ifndef RES_ICON_GROUP_H
#define RES_ICON_GROUP_H

#include "res/byte_reader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace res {

struct IconGroupEntry {
  int width = 0;   // 0 in the file means 256
  int height = 0;
  std::uint8_t color_count = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t bytes_in_res = 0;
  std::uint16_t id = 0;
};

std::vector<IconGroupEntry> parse_icon_group(std::span<const std::uint8_t> bytes);

// A decoded image: premultiplied-free ARGB (alpha in the top byte), rows top
// to bottom.
struct IconImage {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB, for paletted images
  std::vector<std::uint32_t> argb;
  bool mask_all_clear = true;  // every mask bit 0: wholly opaque
};

// Decodes paletted (1, 4, 8 bits) and 32-bit images. PNG-compressed images
// are refused with a ResourceError, as is any size mismatch.
IconImage decode_icon_image(std::span<const std::uint8_t> bytes);

// The entry whose size is nearest to `size` (exact match first, then the
// larger, then the deepest colour); nullptr for an empty group.
const IconGroupEntry* choose_icon(const std::vector<IconGroupEntry>& group, int size);

}  // namespace res

#endif
