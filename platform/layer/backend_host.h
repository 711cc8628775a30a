// The backend that the window layer runs on: chosen once from the
// environment (ensure_backend, in layer/startup.h), or set by a test or
// benchmark. The host connects the current backend's trace sink, when it
// has one, to the call trace; the backend itself knows nothing of the layer.
#ifndef LAYER_BACKEND_HOST_H
#define LAYER_BACKEND_HOST_H

#include "backend/backend.h"
#include "layer/startup.h"

#include <memory>

namespace layer {

// Replaces the backend (nullptr: none). Every window of the old one must be
// gone.
void use_backend(std::unique_ptr<backend::Backend> b);
backend::Backend* current_backend();

}  // namespace layer

#endif
