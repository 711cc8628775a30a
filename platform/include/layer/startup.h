// What a program's start asks of the layer beyond the window and drawing
// services: a backend to show its windows on, and the look of its dialogs.
#ifndef LAYER_STARTUP_H
#define LAYER_STARTUP_H

#include <string>

namespace layer {

// Chooses the backend from the environment (see platform/README.md) unless
// one is already set. On failure returns false with one message in `error`
// that says what is missing and how to get a window or a picture.
bool ensure_backend(std::string& error);

// Dialog look: with three-dimensional controls on, dialogs are erased with
// the face colour of raised surfaces; otherwise with the window colour.
void set_3d_controls(bool on);

}  // namespace layer

#endif
