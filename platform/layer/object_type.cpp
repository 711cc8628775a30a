// GetObjectType: the type of a live drawing object or device context. The
// kind in the handle's value picks the one table that can say whether the
// object lives and, for a drawing object, what it is.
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
    case HandleKind::DrawingObject:
      if (const GdiObject* o = gdi_object(h)) {
        type = o->kind == ObjectKind::Pen ? OBJ_PEN : o->kind == ObjectKind::Brush ? OBJ_BRUSH : OBJ_FONT;
      }
      break;
    case HandleKind::DeviceContext: type = device_context(static_cast<HDC>(h)) ? OBJ_DC : 0; break;
    default: break;  // windows and icons are not drawing objects
  }
  if (t) t.line("GetObjectType", {fmt_object(h)}, fmt_int(static_cast<int>(type)));
  return type;
}
