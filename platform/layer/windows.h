// Window records, message sending, invalidation and painting.
#ifndef LAYER_WINDOWS_H
#define LAYER_WINDOWS_H

#include "backend/backend.h"
#include "layer/types.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace layer {

struct WindowRecord {
  HWND self = nullptr;
  std::string caption;
  DWORD style = 0;
  DWORD ex_style = 0;
  int width = 0;  // client area, pixels
  int height = 0;
  DLGPROC dialog_proc = nullptr;
  bool ended = false;  // EndDialog was called
  INT_PTR end_code = 0;
  cairo_region_t* update = nullptr;  // region waiting to be painted
  bool erase = false;                // erase it before painting
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;
  std::unique_ptr<backend::Window> native;

  ~WindowRecord();
};

// Makes a window record with a native window from the current backend;
// nullptr when the backend refuses.
HWND create_window(const backend::WindowDescription& desc, DWORD style, DWORD ex_style, DLGPROC dialog_proc);
WindowRecord* window_record(HWND hwnd);

// The dialog manager's handling of a message that the dialog procedure left.
LRESULT default_dialog_proc(WindowRecord& w, UINT msg, WPARAM wParam, LPARAM lParam);

// Sends WM_PAINT when part of the window waits to be painted, then shows the
// result. A window whose painting left part unpainted is validated, so a
// failing paint is not repeated without end.
void paint_if_needed(HWND hwnd);

}  // namespace layer

#endif
