// The image backend draws each window's client area into an in-memory image
// at 96 dots per inch. It has two faces:
//   offscreen: after the first paint, writes the image as a PNG to the
//              output path and asks the window to close;
//   trace:     offers the output path as its trace sink, where the layer
//              writes each drawing call, and, after the first paint, asks
//              the window to close;
// and, with no output, serves tests and benchmarks that paint in process.
//
// Implements: windows of any size, surfaces, present, the close request
// after the first paint (when an output is set).
// Does not implement: keyboard input, icons (accepted and kept, not shown),
// exposure after the first (the image is never hidden).
#ifndef BACKEND_IMAGE_BACKEND_H
#define BACKEND_IMAGE_BACKEND_H

#include "backend/backend.h"

#include <fstream>

namespace backend {

class ImageBackend : public Backend {
 public:
  enum class Output { None, Png, Trace };
  // For Output::Trace the trace file is opened here and kept open.
  ImageBackend(Output output, std::string path);

  const char* name() const override;
  std::unique_ptr<Window> create_window(const WindowDescription& desc) override;
  // The trace file, for Output::Trace when it could be opened.
  std::ostream* trace_sink() override;

  // The icons last given to any window of this backend.
  const std::vector<IconPixels>& icons() const { return icons_; }
  // False when the output cannot be written.
  bool ok() const { return ok_; }

 private:
  friend class ImageWindow;
  Output output_;
  std::string path_;
  std::ofstream trace_;
  std::vector<IconPixels> icons_;
  bool ok_ = true;
};

}  // namespace backend

#endif
