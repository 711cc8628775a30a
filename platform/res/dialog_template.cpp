/*
 * Turns the bytes of an extended dialog template into a DialogTemplate in one forward pass. The
 * reader's position is the only guide to where a field lies, so the reads must stay in file order.
 * A failed read or check throws, so no half-filled template is returned.
 */
#include "res/dialog_template.h"

namespace res {

DialogTemplate parse_dialog_template(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes, "dialog template");
  const std::uint16_t version = in.u16();
  const std::uint16_t signature = in.u16();
  // In the classic form a 32-bit style comes first, so a style of 0x80000000 reads here as version
  // 0 and signature 0x8000.
  if (version != 1 || signature != 0xFFFF) {
    in.fail("not an extended template (version " + std::to_string(version) + ", signature " +
            std::to_string(signature) + "); only the extended form is read");
  }
  DialogTemplate t;
  t.help_id = in.u32();
  t.ex_style = in.u32();
  t.style = in.u32();
  const std::uint16_t count = in.u16();
  t.x = in.i16();
  t.y = in.i16();
  t.cx = in.i16();
  t.cy = in.i16();
  // Only the size is checked; a negative x or y is accepted.
  if (t.cx < 0 || t.cy < 0) in.fail("negative dialog size");
  t.menu = in.sz_or_ord("menu");
  t.window_class = in.sz_or_ord("window class");
  t.caption = in.wstring("caption");
  // Without this bit no font fields are stored, and reading them would consume the first control's
  // bytes.
  if (t.style & kStyleSetFont) {
    t.has_font = true;
    t.point_size = in.u16();
    t.weight = in.u16();
    t.italic = in.u8() != 0;
    t.charset = in.u8();
    t.typeface = in.wstring("typeface");
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    // Aligning before each control, not after it, means the last one needs no padding.
    in.align4("control alignment");
    DialogItem item;
    item.help_id = in.u32();
    item.ex_style = in.u32();
    item.style = in.u32();
    item.x = in.i16();
    item.y = in.i16();
    item.cx = in.i16();
    item.cy = in.i16();
    item.id = in.u32();
    item.window_class = in.sz_or_ord("control class");
    item.title = in.sz_or_ord("control title");
    const std::uint16_t extra = in.u16();
    auto data = in.bytes(extra, "control creation data");
    // Copied, so the item does not depend on the input buffer.
    item.creation_data.assign(data.begin(), data.end());
    t.items.push_back(std::move(item));
  }
  return t;
}

}  // namespace res
