// Device contexts: the drawing state (mapping, current objects, position,
// text settings, clip) bound to a cairo surface. The drawing services take a
// context and never learn what the surface is (a window, an image).
#ifndef LAYER_DEVICE_CONTEXT_H
#define LAYER_DEVICE_CONTEXT_H

#include "layer/mapping.h"
#include "layer/types.h"

#include <cairo.h>

namespace layer {

struct DeviceContext {
  HWND window = nullptr;
  cairo_t* cr = nullptr;
  Mapping mapping;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  POINT position{0, 0};  // logical
  UINT text_align = TA_TOP | TA_LEFT;
  int bk_mode = OPAQUE;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int width = 0;  // device size in pixels
  int height = 0;
};

// Makes a context drawing on `surface`, clipped to `clip` (device pixels;
// nullptr: the whole surface), with the default objects selected.
HDC create_device_context(HWND window, cairo_surface_t* surface, int width, int height,
                          const cairo_region_t* clip);
// Deselects its objects and frees it; false for an unknown handle.
bool destroy_device_context(HDC hdc);
DeviceContext* device_context(HDC hdc);

}  // namespace layer

#endif
