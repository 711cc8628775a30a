// Mapping modes: how logical coordinates become device pixels.
//
// MM_TEXT: one unit per pixel, y downwards. MM_LOMETRIC: one unit is 0.1 mm,
// y upwards, at the device's logical resolution (dots per inch); the origin
// stays at the top left corner in both. Device coordinates are rounded to
// the nearest pixel, halves away from zero.
#ifndef LAYER_MAPPING_H
#define LAYER_MAPPING_H

#include "layer/types.h"

namespace layer {

inline constexpr int kLogicalDpi = 96;

struct Mapping {
  int mode = MM_TEXT;
  int dpi = kLogicalDpi;

  static bool supported(int mode) { return mode == MM_TEXT || mode == MM_LOMETRIC; }
  // Pixels per logical unit, signed along each axis.
  double scale_x() const { return mode == MM_LOMETRIC ? dpi / 254.0 : 1.0; }
  double scale_y() const { return mode == MM_LOMETRIC ? -dpi / 254.0 : 1.0; }

  POINT to_device(int x, int y) const;
  // A length along x or y, without sign.
  int width_to_device(int units) const;
  int height_to_device(int units) const;
  int width_to_logical(int pixels) const;
  int height_to_logical(int pixels) const;
};

}  // namespace layer

#endif
