// The one place where the framework meets the window and drawing services.
// Built on Linux it takes the layer's declarations: the services, and what a
// program's start asks of the layer (a backend, the dialog look). Built for
// the system whose services these are (_WIN32), it takes that system's own
// headers instead. The framework's other headers and sources include only
// this one for them.
#ifndef AFX_SYSTEM_H
#define AFX_SYSTEM_H

#if defined(_WIN32)
// The system's headers would otherwise define min and max as macros, which
// breaks the standard library's functions of those names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "layer/api.h"
#include "layer/startup.h"
#endif

#include <string>

// What the framework's start asks of the system beyond its window and
// drawing services (afx/system.cpp).
namespace afx_system {

// Makes the system ready to show windows. On failure returns false with one
// message in `error` that says what is missing.
bool prepare_windows(std::string& error);

// Turns the three-dimensional look of dialogs on or off for the process.
void set_3d_controls(bool on);

// The program's file name without its directory (and, where programs carry
// one, without its extension).
const char* program_name();

}  // namespace afx_system

#endif
