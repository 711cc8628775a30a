// What the layer shows about itself beyond the window and drawing services:
// the live count of drawing objects (so leaks show) and a way to make the
// next creation of a pen, brush or font fail (so failure paths can be run).
#ifndef LAYER_DIAGNOSTICS_H
#define LAYER_DIAGNOSTICS_H

#include <cstddef>

namespace layer {

enum class ObjectKind { Pen, Brush, Font };

// Pens, brushes and fonts currently alive, stock objects not counted.
std::size_t live_drawing_objects();
// Device contexts currently alive.
std::size_t live_device_contexts();

// Makes a later creation of `kind` fail as if the system were out of
// resources: the creations of that kind succeed `skip` more times, then one
// fails and the injection is spent.
void inject_creation_failure(ObjectKind kind, int skip = 0);
void clear_injected_failures();

}  // namespace layer

#endif
