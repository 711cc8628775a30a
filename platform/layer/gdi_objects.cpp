// Creation, lookup and deletion of pens, brushes and fonts.
#include "layer/gdi_objects.h"

#include "layer/api.h"
#include "layer/handle_table.h"
#include "layer/trace.h"

#include <array>
#include <cstring>

namespace layer {

namespace {

// A failure to be forced on one kind of object: `skip` creations still succeed and the one after
// them fails. With a skip of 2 the third creation returns null.
struct Injection {
  bool armed = false;
  int skip = 0;
};

struct Objects {
  HandleTable<GdiObject> table{HandleKind::DrawingObject};
  // Counted as they are added, so that live_drawing_objects can leave them out.
  std::size_t stock_count = 0;
  // Indexed by the stock object number. Numbers that the constructor does not fill stay null, and
  // GetStockObject returns that null to its caller.
  std::array<HGDIOBJ, SYSTEM_FONT + 1> stock{};
  // One slot for each object kind, indexed by its enum value; a further kind needs a larger array.
  std::array<Injection, 3> injections{};

  // Puts the stock objects straight into the table instead of going through create(), so an
  // injected failure cannot touch them.
  Objects() {
    auto add_stock = [this](int index, GdiObject obj) {
      obj.stock = true;
      stock[index] = table.add(std::make_unique<GdiObject>(std::move(obj)));
      ++stock_count;
    };
    add_stock(WHITE_BRUSH, {ObjectKind::Brush, true, 0, BrushData{RGB(255, 255, 255), false}});
    add_stock(BLACK_BRUSH, {ObjectKind::Brush, true, 0, BrushData{RGB(0, 0, 0), false}});
    add_stock(NULL_BRUSH, {ObjectKind::Brush, true, 0, BrushData{0, true}});
    add_stock(WHITE_PEN, {ObjectKind::Pen, true, 0, PenData{PS_SOLID, 0, RGB(255, 255, 255)}});
    add_stock(BLACK_PEN, {ObjectKind::Pen, true, 0, PenData{PS_SOLID, 0, RGB(0, 0, 0)}});
    add_stock(NULL_PEN, {ObjectKind::Pen, true, 0, PenData{PS_NULL, 0, 0}});
    FontData system;
    system.height = 16;  // cell height in pixels of the device's default font
    system.weight = FW_BOLD;
    system.pitch_and_family = VARIABLE_PITCH | FF_SWISS;
    system.face = "sans-serif";
    add_stock(SYSTEM_FONT, {ObjectKind::Font, true, 0, std::move(system)});
  }

  // True when an injected failure for `kind` fires now.
  bool fail_now(ObjectKind kind) {
    Injection& inj = injections[static_cast<int>(kind)];
    if (!inj.armed) return false;
    if (inj.skip > 0) {
      --inj.skip;
      return false;
    }
    // Fires once; later creations succeed until a failure is injected again.
    inj.armed = false;
    return true;
  }

  HGDIOBJ create(ObjectKind kind, std::variant<PenData, BrushData, FontData> data) {
    // Checked before the table is touched, so a forced failure leaves the number of live objects
    // unchanged.
    if (fail_now(kind)) return nullptr;
    return table.add(std::make_unique<GdiObject>(GdiObject{kind, false, 0, std::move(data)}));
  }
};

Objects& objects() {
  // Built on first use, so the stock objects exist before any function here can look one up.
  static Objects o;
  return o;
}

}  // namespace

GdiObject* gdi_object(HGDIOBJ h) { return objects().table.get(h); }

// A handle that is not in the table is printed without a type name, which also covers the null
// result of a failed creation.
std::string fmt_object(HGDIOBJ h) {
  const GdiObject* o = gdi_object(h);
  if (!o) return fmt_handle(h);
  switch (o->kind) {
    case ObjectKind::Pen: return fmt_handle(h, "HPEN");
    case ObjectKind::Brush: return fmt_handle(h, "HBRUSH");
    case ObjectKind::Font: return fmt_handle(h, "HFONT");
  }
  return fmt_handle(h);
}

// Zero when the program has deleted everything it created; anything above that is the number of
// objects still held.
std::size_t live_drawing_objects() { return objects().table.live() - objects().stock_count; }

void inject_creation_failure(ObjectKind kind, int skip) {
  // Replaces an injection still pending for the same kind, including what was left of its skip
  // count.
  objects().injections[static_cast<int>(kind)] = Injection{true, skip};
}

void clear_injected_failures() { objects().injections = {}; }

}  // namespace layer

using namespace layer;

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  TraceScope t;
  HPEN h = nullptr;
  // Other styles give a null handle without reaching create(), so they do not use up an injected
  // failure or its skip count.
  if (iStyle == PS_SOLID || iStyle == PS_NULL) {
    // A negative width is stored as 0, while the trace line shows the width as the caller passed
    // it.
    h = static_cast<HPEN>(objects().create(ObjectKind::Pen, PenData{iStyle, cWidth < 0 ? 0 : cWidth, color}));
  }
  if (t) t.line("CreatePen", {fmt_int(iStyle), fmt_int(cWidth), fmt_color(color)}, fmt_object(h));
  return h;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  TraceScope t;
  auto h = static_cast<HBRUSH>(objects().create(ObjectKind::Brush, BrushData{color, false}));
  if (t) t.line("CreateSolidBrush", {fmt_color(color)}, fmt_object(h));
  return h;
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  TraceScope t;
  FontData f;
  f.height = cHeight;
  f.width = cWidth;
  f.escapement = cEscapement;
  f.orientation = cOrientation;
  f.weight = cWeight;
  f.italic = bItalic != 0;
  f.underline = bUnderline != 0;
  f.strike_out = bStrikeOut != 0;
  // Only the low byte is kept, here and for pitch and family; the trace line prints the full
  // arguments.
  f.charset = static_cast<int>(iCharSet & 0xFF);
  f.pitch_and_family = static_cast<int>(iPitchAndFamily & 0xFF);
  // A face name holds at most 31 characters; longer names are cut there.
  if (pszFaceName) f.face.assign(pszFaceName, strnlen(pszFaceName, 31));
  // The font data is moved away here, so the trace below has to work from the arguments.
  auto h = static_cast<HFONT>(objects().create(ObjectKind::Font, std::move(f)));
  if (t) t.line("CreateFontA",
         {fmt_int(cHeight), fmt_int(cWidth), fmt_int(cEscapement), fmt_int(cOrientation), fmt_int(cWeight),
          fmt_int(static_cast<int>(bItalic)), fmt_int(static_cast<int>(bUnderline)),
          fmt_int(static_cast<int>(bStrikeOut)), fmt_int(static_cast<int>(iCharSet)),
          fmt_int(static_cast<int>(iOutPrecision)), fmt_int(static_cast<int>(iClipPrecision)),
          fmt_int(static_cast<int>(iQuality)), fmt_hex(iPitchAndFamily),
          fmt_string(pszFaceName, -1)},
         fmt_object(h));
  return h;
}

HGDIOBJ GetStockObject(int i) {
  TraceScope t;
  // The range is checked first because the index comes from the caller and the array ends at
  // SYSTEM_FONT.
  HGDIOBJ h = (i >= 0 && i <= SYSTEM_FONT) ? objects().stock[i] : nullptr;
  if (t) t.line("GetStockObject", {fmt_int(i)}, fmt_object(h));
  return h;
}

BOOL DeleteObject(HGDIOBJ ho) {
  TraceScope t;
  const std::string name = t ? fmt_object(ho) : std::string();  // before the handle goes
  BOOL ok = FALSE;
  // An unknown handle, such as one already deleted, skips this block and the call returns FALSE.
  if (GdiObject* o = gdi_object(ho)) {
    if (o->stock) {
      ok = TRUE;  // stock objects are permanent; deleting one does nothing
    } else if (o->selected == 0) {
      ok = objects().table.remove(ho) ? TRUE : FALSE;
    }
    // An object still selected into a device context is not deleted: the
    // call fails and the object stays alive and counted, so the leak shows.
  }
  if (t) t.line("DeleteObject", {name}, fmt_int(ok));
  return ok;
}
