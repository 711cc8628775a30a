// Fonts: logical fonts matched through fontconfig and realised as cairo
// scaled fonts at a pixel size.
//
// A face that is not installed is replaced by fontconfig's choice for it
// (its metric-compatible alias where one is configured), falling back on the
// generic family that the pitch-and-family byte names.
#ifndef LAYER_FONT_SOURCE_H
#define LAYER_FONT_SOURCE_H

#include "layer/gdi_objects.h"
#include "layer/mapping.h"

#include <cairo.h>

#include <string>

namespace layer {

struct RealizedFont {
  cairo_scaled_font_t* scaled = nullptr;  // owned by the font cache
  int em_px = 0;
  int ascent_px = 0;
  int descent_px = 0;
  std::string family;  // the family fontconfig chose

  int height_px() const { return ascent_px + descent_px; }
  // Advance of the text in whole pixels.
  int advance_px(const std::string& utf8) const;
};

// The font for `f` on a device mapped by `m`. Cached for the process.
const RealizedFont& realize_font(const FontData& f, const Mapping& m);

// Bytes of the ANSI character set (Latin-1 here) as UTF-8.
std::string ansi_to_utf8(const char* s, int count);

}  // namespace layer

#endif
