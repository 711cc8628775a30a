/*
 * Measures a template's font to get its base units, then scales dialog units to pixels with them.
 */
#include "layer/dialog_units.h"

#include "layer/api.h"
#include "layer/font_source.h"

#include <cstdlib>

namespace layer {

int mul_div(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  // Half the divisor is added to the magnitudes and the sign restored afterwards. The product is
  // 64 bits wide, so it cannot overflow; c must not be zero.
  const long long q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

DialogBaseUnits dialog_base_units(const res::DialogTemplate& t) {
  FontData f;
  if (t.has_font) {
    // Negative, so realize_font takes it as the em size.
    f.height = -mul_div(t.point_size, kLogicalDpi, 72);
    f.weight = t.weight;
    f.italic = t.italic;
    f.charset = t.charset;
    f.face = t.typeface;
  } else {
    f.height = 16;
    f.weight = FW_BOLD;
    f.face = "sans-serif";
  }
  const Mapping pixels;  // MM_TEXT
  const RealizedFont& font = realize_font(f, pixels);
  const int sum = font.advance_px("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return DialogBaseUnits{(sum / 26 + 1) / 2, font.height_px()};
}

SIZE dialog_units_to_pixels(int cx, int cy, DialogBaseUnits base) {
  return SIZE{mul_div(cx, base.x, 4), mul_div(cy, base.y, 8)};
}

}  // namespace layer
