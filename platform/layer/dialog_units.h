// Dialog units: a template measures its dialog in quarters of the average
// character width and eighths of the character height of its font. The
// average width is that of the 52 Latin letters, halved with rounding up
// ((sum / 26 + 1) / 2); the height is the font's cell height. Pixel sizes
// are the units times the base unit, divided by 4 or 8, rounded to nearest.
#ifndef LAYER_DIALOG_UNITS_H
#define LAYER_DIALOG_UNITS_H

#include "layer/types.h"
#include "res/dialog_template.h"

namespace layer {

struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// The base units of the template's font at the logical resolution (the
// system font when the template names none).
DialogBaseUnits dialog_base_units(const res::DialogTemplate& t);
SIZE dialog_units_to_pixels(int cx, int cy, DialogBaseUnits base);
// a * b / c rounded to nearest, halves away from zero.
int mul_div(int a, int b, int c);

}  // namespace layer

#endif
