// The dialog manager: dialogs made from templates, and the modal loop.
#include "layer/api.h"
#include "layer/backend_host.h"
#include "layer/dialog_units.h"
#include "layer/module_resources.h"
#include "layer/windows.h"

#include <algorithm>
#include <iostream>

using namespace layer;

// The dialog style that says a template names its font is the reader's.
static_assert(DS_SETFONT == res::kStyleSetFont);

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  std::string error;
  if (!ensure_backend(error)) {
    std::cerr << error << "\n";
    return nullptr;
  }
  const res::ResEntry* entry = find_module_resource(hInstance, lpTemplateName, RT_DIALOG);
  if (!entry) return nullptr;
  res::DialogTemplate t;
  try {
    t = res::parse_dialog_template(entry->data);
  } catch (const res::ResourceError& e) {
    std::cerr << "cannot create the dialog: " << e.what() << "\n";
    return nullptr;
  }
  // Controls in the template are read but not created: this dialog manager
  // has no controls.
  const SIZE size = dialog_units_to_pixels(t.cx, t.cy, dialog_base_units(t));
  backend::WindowDescription desc;
  desc.caption = t.caption;
  desc.width = std::max<LONG>(1, size.cx);
  desc.height = std::max<LONG>(1, size.cy);
  desc.resizable = (t.style & WS_THICKFRAME) != 0;
  desc.minimize_box = (t.style & WS_SYSMENU) && (t.style & WS_MINIMIZEBOX);
  desc.maximize_box = (t.style & WS_SYSMENU) && (t.style & WS_MAXIMIZEBOX);
  desc.close_box = (t.style & WS_SYSMENU) != 0;
  HWND hwnd = create_window(desc, t.style, t.ex_style, lpDialogFunc);
  if (!hwnd) return nullptr;
  SendMessageA(hwnd, WM_INITDIALOG, 0, dwInitParam);
  if (IsWindow(hwnd) && (t.style & WS_VISIBLE)) InvalidateRect(hwnd, nullptr, TRUE);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  HWND hwnd = CreateDialogParamA(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam);
  if (!hwnd) return -1;
  INT_PTR result = IDCANCEL;
  for (;;) {
    WindowRecord* w = window_record(hwnd);
    if (!w) break;  // destroyed from inside
    if (w->ended) {
      result = w->end_code;
      break;
    }
    auto event = w->native->next_event(false);
    if (!event) {
      if (!cairo_region_is_empty(w->update)) {
        paint_if_needed(hwnd);
        continue;
      }
      event = w->native->next_event(true);
      if (!event) {
        // The backend will deliver nothing more: the dialog can never be
        // ended by its user, so it ends as if cancelled.
        EndDialog(hwnd, IDCANCEL);
        continue;
      }
    }
    switch (event->kind) {
      case backend::Event::Kind::Exposure: {
        const RECT r{event->x, event->y, event->x + event->width, event->y + event->height};
        InvalidateRect(hwnd, &r, TRUE);
        break;
      }
      case backend::Event::Kind::Enter:
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        break;
      case backend::Event::Kind::Escape:
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        break;
      case backend::Event::Kind::CloseRequest:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
  }
  DestroyWindow(hwnd);
  return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  WindowRecord* w = window_record(hDlg);
  if (!w) return FALSE;
  w->ended = true;
  w->end_code = nResult;
  return TRUE;
}
