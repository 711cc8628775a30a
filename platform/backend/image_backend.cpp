/*
 * Paints windows into cairo images in memory and, when an output is set, ends the run after one
 * picture. The first present() marks the window as presented and, for Png, writes the file;
 * next_event() then hands out a single CloseRequest. Windows reach the output kind, the path and
 * the icon list through a reference to their backend, so the backend must outlive them.
 */
#include "backend/image_backend.h"

#include <iostream>

namespace backend {

class ImageWindow : public Window {
 public:
  ImageWindow(ImageBackend& owner, const WindowDescription& desc)
      : owner_(owner), surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, desc.width, desc.height)) {}
  ~ImageWindow() override { cairo_surface_destroy(surface_); }

  cairo_surface_t* surface() override { return surface_; }
  void set_icons(const std::vector<IconPixels>& icons) override { owner_.icons_ = icons; }

  void present() override {
    cairo_surface_flush(surface_);
    // Later calls only flush, so the file keeps the first picture.
    if (presented_) return;
    presented_ = true;
    if (owner_.output_ == ImageBackend::Output::Png) {
      const cairo_status_t status = cairo_surface_write_to_png(surface_, owner_.path_.c_str());
      if (status != CAIRO_STATUS_SUCCESS) {
        // A failed write is reported but does not stop the run: presented_ is already set, so the
        // close request still follows.
        std::cerr << "cannot write the picture to " << owner_.path_ << ": " << cairo_status_to_string(status)
                  << "\n";
      }
    }
  }

  std::optional<Event> next_event(bool) override {
    // With an output, the run ends once the first paint is out.
    if (presented_ && !close_sent_ && owner_.output_ != ImageBackend::Output::None) {
      close_sent_ = true;
      return Event{Event::Kind::CloseRequest};
    }
    // Returned even when asked to wait, because nothing else could ever produce an event here.
    return std::nullopt;
  }

 private:
  ImageBackend& owner_;
  cairo_surface_t* surface_;
  bool presented_ = false;
  bool close_sent_ = false;
};

ImageBackend::ImageBackend(Output output, std::string path) : output_(output), path_(std::move(path)) {
  // Opening with trunc empties an existing file, which stays empty until the first present().
  if (output_ == Output::Png) {
    // Find out now, before any window, whether the picture can be written.
    std::ofstream probe(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    ok_ = static_cast<bool>(probe);
  }
  if (output_ == Output::Trace) {
    trace_.open(path_, std::ios::out | std::ios::trunc);
    ok_ = static_cast<bool>(trace_);
  }
}

std::ostream* ImageBackend::trace_sink() { return output_ == Output::Trace && ok_ ? &trace_ : nullptr; }

const char* ImageBackend::name() const {
  switch (output_) {
    case Output::Png: return "offscreen";
    case Output::Trace: return "trace";
    default: return "image";
  }
}

std::unique_ptr<Window> ImageBackend::create_window(const WindowDescription& desc) {
  return std::make_unique<ImageWindow>(*this, desc);
}

}  // namespace backend
