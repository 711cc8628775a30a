// GetObjectType: the kind that a handle carries, for a live drawing object
// or device context. The handle's own kind picks the one table that can say
// whether the object is alive.
#include "layer/api.h"
#include "layer/device_context.h"
#include "layer/gdi_objects.h"
#include "layer/handle_table.h"
#include "layer/trace.h"

using namespace layer;

DWORD GetObjectType(HGDIOBJ h) {
  TraceScope t;
  DWORD type = 0;
  switch (handle_kind(h)) {
    case HandleKind::Pen: type = gdi_object(h) ? OBJ_PEN : 0; break;
    case HandleKind::Brush: type = gdi_object(h) ? OBJ_BRUSH : 0; break;
    case HandleKind::Font: type = gdi_object(h) ? OBJ_FONT : 0; break;
    case HandleKind::DeviceContext: type = device_context(static_cast<HDC>(h)) ? OBJ_DC : 0; break;
    default: break;  // windows and icons are not drawing objects
  }
  if (t) t.line("GetObjectType", {fmt_handle(h)}, fmt_int(static_cast<int>(type)));
  return type;
}
