// Pens, brushes and fonts: their records and the table that owns them.
#ifndef LAYER_GDI_OBJECTS_H
#define LAYER_GDI_OBJECTS_H

#include "layer/diagnostics.h"
#include "layer/types.h"

#include <string>
#include <variant>

namespace layer {

struct PenData {
  int style = PS_SOLID;
  int width = 0;  // logical units; 0 means one device pixel
  COLORREF color = 0;
};

struct BrushData {
  COLORREF color = 0;
  bool hollow = false;
};

struct FontData {
  int height = 0;  // < 0: character height, > 0: cell height, 0: default
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 0;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int charset = 0;
  int pitch_and_family = 0;
  std::string face;
};

struct GdiObject {
  ObjectKind kind;
  bool stock = false;
  int selected = 0;  // number of device contexts holding it
  std::variant<PenData, BrushData, FontData> data;
};

// The object behind a handle, or nullptr.
GdiObject* gdi_object(HGDIOBJ h);
// A drawing object's handle as the trace shows it: HPEN, HBRUSH or HFONT
// while the object lives; otherwise as fmt_handle shows any handle.
std::string fmt_object(HGDIOBJ h);

}  // namespace layer

#endif
