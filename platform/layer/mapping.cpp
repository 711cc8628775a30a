/*
 * Turns logical points and lengths into device pixels, and lengths back again, by applying the
 * mode's signed scales and rounding.
 */
#include "layer/mapping.h"

#include <cmath>

namespace layer {

namespace {
LONG round_px(double v) { return static_cast<LONG>(std::lround(v)); }
}  // namespace

POINT Mapping::to_device(int x, int y) const { return POINT{round_px(x * scale_x()), round_px(y * scale_y())}; }

int Mapping::width_to_device(int units) const { return std::abs(round_px(units * scale_x())); }
// In MM_LOMETRIC scale_y() is negative; abs drops the sign, so 500 units at 96 dpi give 189.
int Mapping::height_to_device(int units) const { return std::abs(round_px(units * scale_y())); }
int Mapping::width_to_logical(int pixels) const { return std::abs(round_px(pixels / scale_x())); }
int Mapping::height_to_logical(int pixels) const { return std::abs(round_px(pixels / scale_y())); }

}  // namespace layer
