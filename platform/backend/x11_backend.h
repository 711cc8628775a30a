// The X11 backend: real top-level windows through Xlib, drawn with cairo.
//
// Implements: the caption (WM_NAME and _NET_WM_NAME), icons (_NET_WM_ICON,
// every size given), a fixed size when the window is not resizable (equal
// minimum and maximum size hints) and the absence of minimise and maximise
// buttons (_MOTIF_WM_HINTS), the close button (WM_DELETE_WINDOW becomes a
// close request), the Enter, keypad Enter and Escape keys, and exposure
// (each exposed rectangle becomes an Expose event).
// Does not implement: other keys, the mouse, focus changes, a task bar entry
// of its own (a normal top-level window gets one from the window manager).
#ifndef BACKEND_X11_BACKEND_H
#define BACKEND_X11_BACKEND_H

#include "backend/backend.h"

#include <X11/Xlib.h>

namespace backend {

class X11Backend : public Backend {
 public:
  // Takes an open display and closes it when destroyed.
  explicit X11Backend(Display* display);
  ~X11Backend() override;

  const char* name() const override { return "x11"; }
  std::unique_ptr<Window> create_window(const WindowDescription& desc) override;

 private:
  Display* display_;
};

}  // namespace backend

#endif
