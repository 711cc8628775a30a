// The one place where the framework meets the window and drawing services.
// Built on Linux it takes the layer's declarations: the services, and what a
// program's start asks of the layer (a backend, the dialog look). The
// framework's other headers and sources include only this one for them.
#ifndef AFX_SYSTEM_H
#define AFX_SYSTEM_H

#include "layer/api.h"
#include "layer/startup.h"

#endif
