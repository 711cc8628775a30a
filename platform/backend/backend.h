// What the window layer needs from the system beneath it: top-level windows
// with a drawing surface for their client area, their icons, and the events
// that reach them. The layer's dialog manager turns those events into
// messages; the backends know nothing of messages or drawing objects, nor of
// the layer: it uses them, never the reverse.
//
// The backend is chosen from the environment: AFX_BACKEND names it (x11,
// offscreen, trace; x11 is the default when DISPLAY is set) and AFX_OUTPUT
// is the file that offscreen and trace write.
#ifndef BACKEND_BACKEND_H
#define BACKEND_BACKEND_H

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct WindowDescription {
  std::string caption;
  int width = 0;   // client area, pixels
  int height = 0;
  bool resizable = false;
  bool minimize_box = false;
  bool maximize_box = false;
  bool close_box = true;
};

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // alpha in the top byte, rows top down
};

struct Event {
  enum class Kind { Exposure, Enter, Escape, CloseRequest };
  Kind kind;
  int x = 0, y = 0, width = 0, height = 0;  // Exposure: the exposed rectangle
};

class Window {
 public:
  virtual ~Window() = default;
  // The client area's surface; valid for the window's life.
  virtual cairo_surface_t* surface() = 0;
  virtual void set_icons(const std::vector<IconPixels>& icons) = 0;
  // Makes what was drawn since the last call visible.
  virtual void present() = 0;
  // The next event; with `wait`, blocks until there is one. nullopt when
  // none is pending (or, waiting, when the backend will produce no more).
  virtual std::optional<Event> next_event(bool wait) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Shows a window; nullptr (with a message on stderr) when it cannot.
  virtual std::unique_ptr<Window> create_window(const WindowDescription& desc) = 0;
  // Where the backend wants the record of what is drawn on its windows
  // written, as text; nullptr (the default) when it keeps none. Whoever
  // runs on the backend writes there and stops before destroying it; the
  // stream lives as long as the backend.
  virtual std::ostream* trace_sink() { return nullptr; }
};

// The backend the environment asks for, or nullptr with `error` set to one
// message that says what is missing and how to get a window or a picture.
std::unique_ptr<Backend> from_environment(std::string& error);

}  // namespace backend

#endif
