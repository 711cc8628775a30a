// The one place where the framework meets the window and drawing services.
// Built on Linux it takes the layer's declarations; the framework's other
// headers include only this one for them.
#ifndef AFX_SYSTEM_H
#define AFX_SYSTEM_H

#include "layer/api.h"

#endif
