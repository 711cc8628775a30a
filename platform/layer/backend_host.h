// The backend that the window layer runs on: chosen once from the
// environment, or set by a test or benchmark.
#ifndef LAYER_BACKEND_HOST_H
#define LAYER_BACKEND_HOST_H

#include "backend/backend.h"
#include "layer/types.h"

#include <memory>
#include <string>

namespace layer {

// Chooses the backend from the environment unless one is already set. On
// failure returns false with the message in `error`.
bool ensure_backend(std::string& error);
// Replaces the backend (nullptr: none). Every window of the old one must be
// gone.
void use_backend(std::unique_ptr<backend::Backend> b);
backend::Backend* current_backend();

// Dialog look: with three-dimensional controls on, dialogs are erased with
// the face colour of raised surfaces; otherwise with the window colour.
void set_3d_controls(bool on);
bool three_d_controls();
inline constexpr COLORREF kFaceColor3d = RGB(192, 192, 192);
inline constexpr COLORREF kWindowColor = RGB(255, 255, 255);

}  // namespace layer

#endif
