// The drawing services on device contexts.
#include "layer/device_context.h"

#include "layer/api.h"
#include "layer/font_source.h"
#include "layer/gdi_objects.h"
#include "layer/handle_table.h"
#include "layer/trace.h"

#include <algorithm>
#include <variant>

namespace layer {

namespace {

// Carries out drawing calls by looking the handle up in one process-wide table, changing the state
// found there and painting through its cairo context. An unknown handle changes nothing and yields
// the call's failure value. Positions are stored in logical units and mapped to pixels only when
// something is drawn, so a change of mapping mode affects later drawing but not what is already on
// the surface. Selected objects carry a count that must rise and fall with the context's slots. A
// service opens its trace scope before doing any work and writes its line once the result is
// known.
HandleTable<DeviceContext>& contexts() {
  static HandleTable<DeviceContext> t{HandleKind::DeviceContext};
  return t;
}

// Cairo takes components from 0 to 1, so 255 becomes 1.0.
void set_source(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Adjusts the count that makes DeleteObject refuse an object in use. Every +1 needs a matching -1,
// or the object can never be deleted. A handle that names no object is passed over.
void hold(HGDIOBJ h, int delta) {
  if (GdiObject* o = gdi_object(h)) o->selected += delta;
}

// The font data of the context's current font (the stock font if the
// current one has vanished).
const FontData& current_font(const DeviceContext& dc) {
  // The kind is checked before std::get, which throws when the variant holds another kind of data.
  GdiObject* o = gdi_object(dc.font);
  if (!o || o->kind != ObjectKind::Font) o = gdi_object(GetStockObject(SYSTEM_FONT));
  return std::get<FontData>(o->data);
}

}  // namespace

HDC create_device_context(HWND window, cairo_surface_t* surface, int width, int height,
                          const cairo_region_t* clip) {
  auto dc = std::make_unique<DeviceContext>();
  dc->window = window;
  dc->width = width;
  dc->height = height;
  dc->cr = cairo_create(surface);
  // cairo_create reports failure through the status of the context it returns, not through a null
  // pointer. That context still has to be destroyed, and DeviceContext has no destructor to do it.
  if (cairo_status(dc->cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dc->cr);
    return nullptr;
  }
  // All rectangles go into one path that is clipped once. Clipping after each would keep only
  // their intersection, because cairo_clip can only narrow the clip. A region with no rectangles
  // lets nothing be drawn, while a null one leaves the whole surface open.
  if (clip) {
    const int n = cairo_region_num_rectangles(clip);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(clip, i, &r);
      cairo_rectangle(dc->cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(dc->cr);
  }
  {
    TraceScope inner;  // the defaults are not the program's calls
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
  }
  // These three holds are the ones that SelectObject moves from object to object and
  // destroy_device_context finally gives back.
  hold(dc->pen, +1);
  hold(dc->brush, +1);
  hold(dc->font, +1);
  return static_cast<HDC>(contexts().add(std::move(dc)));
}

// The holds and the cairo context are released while the table entry still exists; removing the
// entry comes last because `dc` points into it. Without the releases, a pen still selected here
// would count as in use for good.
bool destroy_device_context(HDC hdc) {
  DeviceContext* dc = device_context(hdc);
  if (!dc) return false;
  hold(dc->pen, -1);
  hold(dc->brush, -1);
  hold(dc->font, -1);
  cairo_destroy(dc->cr);
  return contexts().remove(hdc);
}

DeviceContext* device_context(HDC hdc) { return contexts().get(hdc); }

std::size_t live_device_contexts() { return contexts().live(); }

}  // namespace layer

using namespace layer;

int SetMapMode(HDC hdc, int iMode) {
  TraceScope t;
  int previous = 0;
  DeviceContext* dc = device_context(hdc);
  // An unsupported mode leaves the current one in place and returns 0, which is not the number of
  // a supported mode.
  if (dc && Mapping::supported(iMode)) {
    previous = dc->mapping.mode;
    dc->mapping.mode = iMode;
  }
  if (t) t.line("SetMapMode", {fmt_handle(hdc), fmt_int(iMode)}, fmt_int(previous));
  return previous;
}

int GetMapMode(HDC hdc) {
  TraceScope t;
  DeviceContext* dc = device_context(hdc);
  const int mode = dc ? dc->mapping.mode : 0;
  if (t) t.line("GetMapMode", {fmt_handle(hdc)}, fmt_int(mode));
  return mode;
}

// The object's kind alone decides which slot it replaces, so selecting a brush never disturbs the
// pen. The old handle is returned for the caller to put back later. A null or deleted handle
// changes nothing and returns null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  TraceScope t;
  HGDIOBJ previous = nullptr;
  DeviceContext* dc = device_context(hdc);
  GdiObject* o = gdi_object(h);
  if (dc && o) {
    HGDIOBJ* slot = o->kind == ObjectKind::Pen ? &dc->pen : o->kind == ObjectKind::Brush ? &dc->brush : &dc->font;
    previous = *slot;
    // Selecting the object that is already current is harmless: its count drops by one here and
    // rises again below.
    hold(previous, -1);
    *slot = h;
    hold(h, +1);
  }
  if (t) t.line("SelectObject", {fmt_handle(hdc), fmt_object(h)}, fmt_object(previous));
  return previous;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  TraceScope t;
  BOOL ok = FALSE;
  if (DeviceContext* dc = device_context(hdc)) {
    // The old position must be handed out before it is overwritten.
    if (lppt) *lppt = dc->position;
    dc->position = POINT{x, y};
    ok = TRUE;
  }
  if (t) t.line("MoveToEx", {fmt_handle(hdc), fmt_int(x), fmt_int(y), lppt ? "&point" : "NULL"}, fmt_int(ok));
  return ok;
}

BOOL LineTo(HDC hdc, int x, int y) {
  TraceScope t;
  BOOL ok = FALSE;
  if (DeviceContext* dc = device_context(hdc)) {
    const GdiObject* o = gdi_object(dc->pen);
    // A pen handle that no longer names an object falls back to the default PenData.
    const PenData pen = o ? std::get<PenData>(o->data) : PenData{};
    // A null pen draws nothing, yet the position still moves to the end point and the call
    // succeeds.
    if (pen.style != PS_NULL) {
      const POINT a = dc->mapping.to_device(dc->position.x, dc->position.y);
      const POINT b = dc->mapping.to_device(x, y);
      // Width 0 is one pixel whatever the mapping; other widths are logical
      // units. Odd widths are centred on pixel centres so lines stay crisp.
      const int width = pen.width == 0 ? 1 : std::max(1, dc->mapping.width_to_device(pen.width));
      // A one-pixel line at y = 50 is stroked around 50.5 and covers exactly row 50. A two-pixel
      // line around 50 covers rows 49 and 50.
      const double offset = width % 2 ? 0.5 : 0.0;
      cairo_t* cr = dc->cr;
      // Save and restore keep the line settings from leaking into later calls and leave the clip
      // untouched.
      cairo_save(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_width(cr, width);
      cairo_set_line_cap(cr, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      set_source(cr, pen.color);
      cairo_move_to(cr, a.x + offset, a.y + offset);
      cairo_line_to(cr, b.x + offset, b.y + offset);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    dc->position = POINT{x, y};
    ok = TRUE;
  }
  if (t) t.line("LineTo", {fmt_handle(hdc), fmt_int(x), fmt_int(y)}, fmt_int(ok));
  return ok;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  TraceScope t;
  int ok = 0;
  DeviceContext* dc = device_context(hDC);
  GdiObject* o = gdi_object(hbr);
  // A missing rectangle or a handle of another kind fails with 0. A hollow brush paints nothing
  // but still counts as success.
  if (dc && lprc && o && o->kind == ObjectKind::Brush) {
    const BrushData& brush = std::get<BrushData>(o->data);
    if (!brush.hollow) {
      const POINT a = dc->mapping.to_device(lprc->left, lprc->top);
      const POINT b = dc->mapping.to_device(lprc->right, lprc->bottom);
      // The right and bottom edges in device space are not filled.
      const LONG l = std::min(a.x, b.x), r = std::max(a.x, b.x);
      // The corners are sorted because y runs upwards in MM_LOMETRIC. At 96 dpi, a top of -100 and
      // a bottom of -600 map to rows 38 and 227, so rows 38 to 226 are filled.
      const LONG tp = std::min(a.y, b.y), bt = std::max(a.y, b.y);
      cairo_t* cr = dc->cr;
      cairo_save(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      set_source(cr, brush.color);
      cairo_rectangle(cr, l, tp, r - l, bt - tp);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    ok = 1;
  }
  if (t) t.line("FillRect", {fmt_handle(hDC), fmt_rect(lprc), fmt_object(hbr)}, fmt_int(ok));
  return ok;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  TraceScope t;
  UINT previous = 0xFFFFFFFF;  // the service's error value
  if (DeviceContext* dc = device_context(hdc)) {
    previous = dc->text_align;
    // The flags are stored as given; TextOutA picks them apart.
    dc->text_align = align;
  }
  if (t) t.line("SetTextAlign", {fmt_handle(hdc), fmt_int(align)}, fmt_int(static_cast<long long>(previous)));
  return previous;
}

int SetBkMode(HDC hdc, int mode) {
  TraceScope t;
  int previous = 0;
  DeviceContext* dc = device_context(hdc);
  // Any other mode is refused with 0, which is neither TRANSPARENT nor OPAQUE.
  if (dc && (mode == TRANSPARENT || mode == OPAQUE)) {
    previous = dc->bk_mode;
    dc->bk_mode = mode;
  }
  if (t) t.line("SetBkMode", {fmt_handle(hdc), fmt_int(mode)}, fmt_int(previous));
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  TraceScope t;
  // Cannot be mistaken for a colour built with RGB, whose top byte is zero.
  COLORREF previous = 0xFFFFFFFF;
  if (DeviceContext* dc = device_context(hdc)) {
    previous = dc->text_color;
    dc->text_color = color;
  }
  if (t) t.line("SetTextColor", {fmt_handle(hdc), fmt_color(color)}, fmt_color(previous));
  return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  TraceScope t;
  COLORREF previous = 0xFFFFFFFF;
  if (DeviceContext* dc = device_context(hdc)) {
    previous = dc->bk_color;
    dc->bk_color = color;
  }
  if (t) t.line("SetBkColor", {fmt_handle(hdc), fmt_color(color)}, fmt_color(previous));
  return previous;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  TraceScope t;
  BOOL ok = FALSE;
  DeviceContext* dc = device_context(hdc);
  // A null string is accepted only with a count of 0; a negative count is refused.
  if (dc && (c == 0 || (lpString && c > 0))) {
    // Realized for the mapping in force now, since the same logical font height gives different
    // pixel sizes in different modes.
    const RealizedFont& font = realize_font(current_font(*dc), dc->mapping);
    const std::string text = ansi_to_utf8(lpString, c);
    const int advance = font.advance_px(text);
    // With TA_UPDATECP the text starts from the stored position, and x and y are ignored.
    const bool update_cp = dc->text_align & TA_UPDATECP;
    const POINT ref = update_cp ? dc->mapping.to_device(dc->position.x, dc->position.y) : dc->mapping.to_device(x, y);
    double left = ref.x;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is compared as a whole.
    // Testing the bits one by one would take centred text for right-aligned.
    switch (dc->text_align & TA_CENTER) {
      case TA_RIGHT: left -= advance; break;
      case TA_CENTER: left -= advance / 2; break;
      default: break;
    }
    double baseline = ref.y;
    // TA_BASELINE (24) likewise contains TA_BOTTOM (8). Device y grows downwards, so top alignment
    // adds the ascent and bottom alignment subtracts the descent.
    switch (dc->text_align & TA_BASELINE) {
      case TA_BASELINE: break;
      case TA_BOTTOM: baseline -= font.descent_px; break;
      default: baseline += font.ascent_px; break;
    }
    cairo_t* cr = dc->cr;
    cairo_save(cr);
    // The background is painted before the glyphs, which it would otherwise cover.
    if (dc->bk_mode == OPAQUE) {
      set_source(cr, dc->bk_color);
      cairo_rectangle(cr, left, baseline - font.ascent_px, advance, font.height_px());
      cairo_fill(cr);
    }
    set_source(cr, dc->text_color);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
    // The position is logical, so the pixel advance is converted back. Right-aligned text moves it
    // left, so that the next piece ends where this one began.
    if (update_cp) {
      const int units = dc->mapping.width_to_logical(advance);
      dc->position.x += (dc->text_align & TA_CENTER) == TA_RIGHT ? -units : units;
    }
    ok = TRUE;
  }
  if (t) t.line("TextOutA", {fmt_handle(hdc), fmt_int(x), fmt_int(y), fmt_string(lpString, c), fmt_int(c)}, fmt_int(ok));
  return ok;
}

// Measures in pixels with the same realized font that TextOutA draws with, then converts to
// logical units, so the extent matches the drawn text. A count of 0 gives width 0 but the full
// cell height.
BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
  TraceScope t;
  BOOL ok = FALSE;
  DeviceContext* dc = device_context(hdc);
  if (dc && lpsz && c >= 0 && (c == 0 || lpString)) {
    const RealizedFont& font = realize_font(current_font(*dc), dc->mapping);
    const int advance = font.advance_px(ansi_to_utf8(lpString, c));
    lpsz->cx = dc->mapping.width_to_logical(advance);
    lpsz->cy = dc->mapping.height_to_logical(font.height_px());
    ok = TRUE;
  }
  // The size is added only on success, because `lpsz` may be null or unfilled otherwise.
  if (t) t.line("GetTextExtentPointA", {fmt_handle(hdc), fmt_string(lpString, c), fmt_int(c)},
                fmt_int(ok) + (ok ? " " + fmt_size(lpsz) : std::string()));
  return ok;
}

// Traced by the function it forwards to, under that function's name.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
  return GetTextExtentPointA(hdc, lpString, c, lpsz);
}

// Both axes report the mapping's single resolution, and the sizes are in pixels whatever the
// mapping mode. An unknown index gives 0.
int GetDeviceCaps(HDC hdc, int index) {
  TraceScope t;
  int value = 0;
  if (DeviceContext* dc = device_context(hdc)) {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: value = dc->mapping.dpi; break;
      case HORZRES: value = dc->width; break;
      case VERTRES: value = dc->height; break;
      default: break;
    }
  }
  if (t) t.line("GetDeviceCaps", {fmt_handle(hdc), fmt_int(index)}, fmt_int(value));
  return value;
}
