/*
 * Shows windows on an X display and turns X events into the backend's own. The program draws on an
 * image surface; present() copies that to a second surface bound to the X window. next_event()
 * reads the connection's queue and passes on exposures, three keys and the close request. The
 * backend owns the connection and lends it to its windows, whose destructors still use it, so they
 * must be destroyed before the backend.
 */
#include "backend/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <cstring>

namespace backend {

namespace {

class X11Window : public Window {
 public:
  X11Window(Display* display, const WindowDescription& desc) : display_(display) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // the program paints everything
    // Without ExposureMask and KeyPressMask the server would not send the Expose and KeyPress
    // events that next_event() translates. Client messages need no mask.
    attrs.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, desc.width, desc.height, 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attrs);

    Xutf8SetWMProperties(display_, window_, desc.caption.c_str(), desc.caption.c_str(), nullptr, 0, nullptr,
                         nullptr, nullptr);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // Format 8 means the length counts bytes, so a caption with accented letters is longer here
    // than its number of characters.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(desc.caption.data()),
                    static_cast<int>(desc.caption.size()));

    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PSize;
    hints->width = desc.width;
    hints->height = desc.height;
    // A resizable window gets no limits, only its starting size.
    if (!desc.resizable) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = desc.width;
      hints->min_height = hints->max_height = desc.height;
    }
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);

    // The window takes keyboard input when the window manager offers focus.
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(display_, window_, wm);
    XFree(wm);

    // Window-manager hints: which functions and decorations the frame has.
    struct {
      unsigned long flags, functions, decorations;
      long input_mode;
      unsigned long status;
    } motif{};
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
    constexpr unsigned long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16,
                            kDecorMinimize = 32, kDecorMaximize = 64;
    // Both masks count only if their bits are set in flags. A window with just a close box gets
    // functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26; the close box has no decoration bit
    // of its own.
    motif.flags = kFunctions | kDecorations;
    motif.functions = kFuncMove | (desc.close_box ? kFuncClose : 0) | (desc.resizable ? kFuncResize : 0) |
                      (desc.minimize_box ? kFuncMinimize : 0) | (desc.maximize_box ? kFuncMaximize : 0);
    motif.decorations = kDecorBorder | kDecorTitle | kDecorMenu | (desc.resizable ? kDecorResize : 0) |
                        (desc.minimize_box ? kDecorMinimize : 0) | (desc.maximize_box ? kDecorMaximize : 0);
    const Atom motif_atom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display_, window_, motif_atom, motif_atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);

    // Kept in a member because next_event() compares incoming messages with it. Registering the
    // protocol makes the window manager send a message on close instead of cutting the connection.
    wm_delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &wm_delete_, 1);

    // Drawing goes to an image of the client area, which present() copies to
    // the window: the window shows exactly what the offscreen backend
    // would draw, and never a half-drawn picture.
    window_surface_ = cairo_xlib_surface_create(display_, window_, DefaultVisual(display_, screen), desc.width,
                                                desc.height);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, desc.width, desc.height);
    // Mapping comes after the properties are set, so the window manager finds the title, size
    // limits and decorations when it first handles the window.
    XMapWindow(display_, window_);
    XFlush(display_);
  }

  // The cairo surface bound to the window goes before the window itself, since it refers to that
  // drawable.
  ~X11Window() override {
    cairo_surface_destroy(surface_);
    cairo_surface_destroy(window_surface_);
    XDestroyWindow(display_, window_);
    XFlush(display_);
  }

  cairo_surface_t* surface() override { return surface_; }

  void set_icons(const std::vector<IconPixels>& icons) override {
    // _NET_WM_ICON: width, height, then the pixels, for each size; CARDINAL
    // data of format 32 is passed as longs.
    std::vector<unsigned long> data;
    // A 16 by 16 icon adds 2 + 256 = 258 elements. The sizes follow one another without a
    // separator; a reader finds the next one from width and height, so argb must hold exactly
    // width times height pixels.
    for (const auto& icon : icons) {
      data.push_back(static_cast<unsigned long>(icon.width));
      data.push_back(static_cast<unsigned long>(icon.height));
      for (std::uint32_t p : icon.argb) data.push_back(p);
    }
    const Atom net_wm_icon = XInternAtom(display_, "_NET_WM_ICON", False);
    // An empty list removes the property, and with it icons set earlier.
    if (data.empty()) {
      XDeleteProperty(display_, window_, net_wm_icon);
    } else {
      XChangeProperty(display_, window_, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
    XFlush(display_);
  }

  // Copies the whole image each time, whatever part changed. The first flush completes pending
  // drawing on the image before it is read; the last two steps push the copy through cairo and
  // then out of Xlib's buffer to the server.
  void present() override {
    cairo_surface_flush(surface_);
    cairo_t* cr = cairo_create(window_surface_);
    // SOURCE replaces the window's pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(window_surface_);
    XFlush(display_);
  }

  std::optional<Event> next_event(bool wait) override {
    // With wait set, XNextEvent blocks and the loop ends only by returning an event. Otherwise it
    // drains what is pending: events with no counterpart are consumed and skipped, and nullopt
    // means the queue ran empty.
    while (wait || XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.xany.window != window_) continue;
      switch (e.type) {
        case Expose:
          return Event{Event::Kind::Exposure, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height};
        case KeyPress: {
          // Index 0 is the key's unshifted symbol, so Shift with Enter still counts as Enter.
          const KeySym sym = XLookupKeysym(&e.xkey, 0);
          if (sym == XK_Return || sym == XK_KP_Enter) return Event{Event::Kind::Enter};
          if (sym == XK_Escape) return Event{Event::Kind::Escape};
          break;
        }
        case ClientMessage:
          // Client messages can carry other protocols; the first long names which one this is.
          if (e.xclient.format == 32 && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete_) {
            return Event{Event::Kind::CloseRequest};
          }
          break;
        default: break;
      }
    }
    return std::nullopt;
  }

 private:
  Display* display_;
  ::Window window_ = 0;
  Atom wm_delete_ = 0;
  cairo_surface_t* surface_ = nullptr;         // what the program draws on
  cairo_surface_t* window_surface_ = nullptr;  // the window itself
};

}  // namespace

X11Backend::X11Backend(Display* display) : display_(display) {}

// Ends the connection on which the windows were created.
X11Backend::~X11Backend() { XCloseDisplay(display_); }

std::unique_ptr<Window> X11Backend::create_window(const WindowDescription& desc) {
  return std::make_unique<X11Window>(display_, desc);
}

}  // namespace backend
