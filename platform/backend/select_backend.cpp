// Chooses the backend from AFX_BACKEND, AFX_OUTPUT and DISPLAY.
#include "backend/backend.h"
#include "backend/image_backend.h"
#include "backend/x11_backend.h"

#include <cstdlib>
#include <cstring>

namespace backend {

namespace {

// Treats a variable set to nothing like an unset one, so callers need only a null test.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

const char kHowTo[] =
    "To see the window, run it where DISPLAY names an X display (for example under Xvfb). "
    "To get the picture as a PNG instead, set AFX_BACKEND=offscreen and AFX_OUTPUT=picture.png "
    "(AFX_BACKEND=trace with AFX_OUTPUT=calls.txt writes the drawing calls).";

}  // namespace

// An explicit AFX_BACKEND wins; DISPLAY is consulted only without one. Each failure fills error
// and returns nullptr, while success leaves error untouched.
std::unique_ptr<Backend> from_environment(std::string& error) {
  const char* chosen = env("AFX_BACKEND");
  const char* output = env("AFX_OUTPUT");
  const char* display = env("DISPLAY");
  if (!chosen) {
    if (!display) {
      error = std::string("no display and no backend chosen. ") + kHowTo;
      return nullptr;
    }
    chosen = "x11";
  }
  if (std::strcmp(chosen, "x11") == 0) {
    // A null name makes Xlib read DISPLAY itself.
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
      // display can be null here, when AFX_BACKEND=x11 was set without DISPLAY; a null pointer
      // must not reach the string concatenation.
      error = std::string("cannot open the X display \"") + (display ? display : "") + "\". " + kHowTo;
      return nullptr;
    }
    // The backend takes over the open connection and closes it in its destructor.
    return std::make_unique<X11Backend>(d);
  }
  const bool png = std::strcmp(chosen, "offscreen") == 0;
  const bool trace = std::strcmp(chosen, "trace") == 0;
  if (!png && !trace) {
    error = std::string("unknown AFX_BACKEND \"") + chosen + "\" (use x11, offscreen or trace). " + kHowTo;
    return nullptr;
  }
  if (!output) {
    error = std::string("AFX_BACKEND=") + chosen + " needs AFX_OUTPUT to name the file to write.";
    return nullptr;
  }
  auto b = std::make_unique<ImageBackend>(png ? ImageBackend::Output::Png : ImageBackend::Output::Trace, output);
  // The constructor has already tried to open the file and can report failure only through ok().
  if (!b->ok()) {
    error = std::string("cannot open ") + output + " for writing.";
    return nullptr;
  }
  return b;
}

}  // namespace backend
