// A PNG read into memory for the dialog program's picture tests: its size,
// the colour of a pixel (0xRRGGBB) and whether a pixel is dark ink.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

class Picture {
 public:
  explicit Picture(const std::string& png) : s_(cairo_image_surface_create_from_png(png.c_str())) {}
  ~Picture() { cairo_surface_destroy(s_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  std::uint32_t at(int x, int y) const {
    const auto* row = cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  bool dark(int x, int y) const {
    const std::uint32_t p = at(x, y);
    return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
  }

 private:
  cairo_surface_t* s_;
};
