/*
 * Keeps the windows and carries messages between the program and the native backend. SendMessageA
 * offers a message to the window's dialog procedure first and falls back on default_dialog_proc.
 * InvalidateRect gathers stale areas in the record's update region; paint_if_needed then sends
 * WM_PAINT, BeginPaint turns the region into a clipped device context and empties it, EndPaint
 * destroys the context, and the result is presented. Handlers may destroy the window, so a record
 * pointer held across a message may no longer be valid.
 */
#include "layer/windows.h"

#include "layer/api.h"
#include "layer/backend_host.h"
#include "layer/device_context.h"
#include "layer/handle_table.h"
#include "layer/icons.h"
#include "layer/startup.h"
#include "layer/trace.h"

#include <cstring>

namespace layer {

namespace {

HandleTable<WindowRecord>& windows() {
  // Records sit behind unique_ptr, so a WindowRecord pointer stays good while other windows come
  // and go, until its own window is removed.
  static HandleTable<WindowRecord> t{HandleKind::Window};
  return t;
}

// The dialog look (set_3d_controls) and the colours it erases with.
bool g_3d_controls = false;
constexpr COLORREF kFaceColor3d = RGB(192, 192, 192);
constexpr COLORREF kWindowColor = RGB(255, 255, 255);

void erase_background(HDC hdc) {
  DeviceContext* dc = device_context(hdc);
  if (!dc) return;
  const COLORREF c = g_3d_controls ? kFaceColor3d : kWindowColor;
  // The save and restore keep the erase colour from replacing the source that later drawing in
  // this context uses.
  cairo_save(dc->cr);
  cairo_set_source_rgb(dc->cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  cairo_paint(dc->cr);  // the context is clipped to the part being painted
  cairo_restore(dc->cr);
}

std::vector<backend::IconPixels> icon_pixels(HICON big, HICON small) {
  std::vector<backend::IconPixels> out;
  auto add = [&out](HICON h) {
    if (const Icon* i = icon(h)) {
      for (const auto& img : i->all_sizes) {
        bool have = false;
        // Sizes already taken are skipped, so if both icons hold a 32 x 32 image, the big icon's
        // is the one offered.
        for (const auto& o : out) have = have || (o.width == img.width && o.height == img.height);
        if (!have) out.push_back({img.width, img.height, img.argb});
      }
    }
  };
  add(big);
  add(small);
  return out;
}

}  // namespace

void set_3d_controls(bool on) { g_3d_controls = on; }

WindowRecord::~WindowRecord() {
  if (update) cairo_region_destroy(update);
}

HWND create_window(const backend::WindowDescription& desc, DWORD style, DWORD ex_style, DLGPROC dialog_proc) {
  backend::Backend* b = current_backend();
  if (!b) return nullptr;
  auto w = std::make_unique<WindowRecord>();
  w->caption = desc.caption;
  w->style = style;
  w->ex_style = ex_style;
  w->width = desc.width;
  w->height = desc.height;
  w->dialog_proc = dialog_proc;
  w->update = cairo_region_create();
  // On failure here w still owns the record, so it and its update region are freed on return.
  w->native = b->create_window(desc);
  if (!w->native) return nullptr;
  WindowRecord* raw = w.get();
  HWND h = static_cast<HWND>(windows().add(std::move(w)));
  // When the table is full, add has destroyed the record along with its argument, so raw may be
  // used only if h is set.
  if (h) raw->self = h;
  return h;
}

WindowRecord* window_record(HWND hwnd) { return windows().get(hwnd); }

LRESULT default_dialog_proc(WindowRecord& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Drawing nothing still matters: BeginPaint erases the background if that is due and empties
      // the update region.
      if (BeginPaint(w.self, &ps)) EndPaint(w.self, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      erase_background(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lParam);
      HICON& slot = wParam == ICON_BIG ? w.icon_big : w.icon_small;
      HICON previous = slot;
      slot = icon;
      if (w.native) w.native->set_icons(icon_pixels(w.icon_big, w.icon_small));
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w.icon_big : w.icon_small);
    case WM_SYSCOMMAND:
      // The low four bits of a WM_SYSCOMMAND wParam are for the system's own use, so 0xF063 must
      // count as SC_CLOSE (0xF060) too.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(w.self, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // A dialog closed from its frame is cancelled.
      SendMessageA(w.self, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      return 0;
    default:
      return 0;
  }
}

void paint_if_needed(HWND hwnd) {
  WindowRecord* w = window_record(hwnd);
  if (!w || cairo_region_is_empty(w->update)) return;
  SendMessageA(hwnd, WM_PAINT, 0, 0);
  w = window_record(hwnd);  // the paint may have destroyed the window
  if (!w) return;
  // A handler that never called BeginPaint leaves the region filled; emptying it here keeps the
  // next paint_if_needed from sending WM_PAINT again for the same area.
  if (!cairo_region_is_empty(w->update)) ValidateRect(hwnd, nullptr);
  if (w->native) w->native->present();
}

}  // namespace layer

using namespace layer;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = window_record(hWnd);
  if (!w) return 0;
  if (w->dialog_proc) {
    const INT_PTR handled = w->dialog_proc(hWnd, Msg, wParam, lParam);
    // These messages return the dialog procedure's own value.
    if (Msg == WM_QUERYDRAGICON || Msg == WM_INITDIALOG) return handled;
    if (handled) return 0;
    // The procedure may have destroyed the window even though it returned 0, which would leave w
    // dangling.
    w = window_record(hWnd);
    if (!w) return 0;
  }
  return default_dialog_proc(*w, Msg, wParam, lParam);
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  WindowRecord* w = window_record(hWnd);
  if (!w) return FALSE;
  cairo_rectangle_int_t r{0, 0, w->width, w->height};
  if (lpRect) r = {lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top};
  if (r.width > 0 && r.height > 0) {
    cairo_region_union_rectangle(w->update, &r);
    const cairo_rectangle_int_t client{0, 0, w->width, w->height};
    // Cuts off what lies outside the window: in one of 200 x 100, {150, 50, 300, 200} adds only
    // the 50 x 50 corner.
    cairo_region_intersect_rectangle(w->update, &client);
  }
  if (bErase) w->erase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  WindowRecord* w = window_record(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    cairo_region_destroy(w->update);
    w->update = cairo_region_create();
  } else {
    cairo_rectangle_int_t r{lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top};
    cairo_region_subtract_rectangle(w->update, &r);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  if (!window_record(hWnd)) return FALSE;
  paint_if_needed(hWnd);
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  TraceScope t;
  HDC hdc = nullptr;
  WindowRecord* w = window_record(hWnd);
  if (w && w->native && lpPaint) {
    std::memset(lpPaint, 0, sizeof *lpPaint);
    // Works on a copy and leaves update alone until a context exists, so if none can be made the
    // area stays due for painting.
    cairo_region_t* clip = cairo_region_copy(w->update);
    const cairo_rectangle_int_t client{0, 0, w->width, w->height};
    cairo_region_intersect_rectangle(clip, &client);
    hdc = create_device_context(hWnd, w->native->surface(), w->width, w->height, clip);
    if (hdc) {
      cairo_rectangle_int_t box;
      cairo_region_get_extents(clip, &box);
      lpPaint->hdc = hdc;
      lpPaint->rcPaint = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
      const bool erase = w->erase;
      // Flag and region are cleared before WM_ERASEBKGND goes out, so an InvalidateRect made by
      // its handler is recorded afresh, not wiped.
      w->erase = false;
      cairo_region_destroy(w->update);
      w->update = cairo_region_create();
      if (erase) lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    }
    cairo_region_destroy(clip);
  }
  if (t) t.line("BeginPaint", {fmt_handle(hWnd), lpPaint ? "&paint" : "NULL"}, fmt_handle(hdc));
  return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  TraceScope t;
  const std::string dc_name = t ? (lpPaint ? fmt_handle(lpPaint->hdc) : "NULL") : std::string();
  BOOL ok = FALSE;
  if (lpPaint && window_record(hWnd)) ok = destroy_device_context(lpPaint->hdc) ? TRUE : FALSE;
  if (t) t.line("EndPaint", {fmt_handle(hWnd), dc_name}, fmt_int(ok));
  return ok;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  WindowRecord* w = window_record(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  WindowRecord* w = window_record(hWnd);
  if (!w || !lpString || nMaxCount <= 0) return 0;
  // One byte is kept for the NUL: "Hello" with nMaxCount 4 gives "Hel" and returns 3.
  const int n = static_cast<int>(std::min<std::size_t>(w->caption.size(), static_cast<std::size_t>(nMaxCount - 1)));
  std::memcpy(lpString, w->caption.data(), static_cast<std::size_t>(n));
  lpString[n] = '\0';
  return n;
}

BOOL IsWindow(HWND hWnd) { return window_record(hWnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hWnd) {
  // The record (and with it the native window) goes; a modal loop running
  // on it notices that the handle no longer names a window.
  return windows().remove(hWnd) ? TRUE : FALSE;
}
