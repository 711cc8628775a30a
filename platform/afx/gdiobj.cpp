/*
 * Ties pens, brushes and fonts to their handles and decides who deletes them. Attach enters an
 * object in the permanent map as the owner, and its destructor deletes the handle. FromHandle
 * returns that owner if there is one, otherwise a temporary wrapper that AfxDeleteTempObjects
 * later frees without touching the handle.
 */
#include "afx/gdiobj.h"

#include "afx/except.h"

#include <memory>
#include <unordered_map>

namespace {

// Objects that own their handle, and temporary wrappers for the others.
struct HandleMaps {
  std::unordered_map<HGDIOBJ, CGdiObject*> permanent;
  std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;
};

HandleMaps& maps() {
  // Built on first use, so wrappers created during static initialisation elsewhere find the maps
  // ready.
  static HandleMaps m;
  return m;
}

template <typename T>
T* from_handle(HGDIOBJ h) {
  if (!h) return nullptr;
  HandleMaps& m = maps();
  // The cast is unchecked: the caller must ask for the type the owner really has.
  if (auto it = m.permanent.find(h); it != m.permanent.end()) return static_cast<T*>(it->second);
  if (auto it = m.temporary.find(h); it != m.temporary.end()) {
    if (auto* typed = dynamic_cast<T*>(it->second.get())) return typed;
  }
  // The wrapper found has another type and is replaced below; its destructor would delete the
  // handle if it still held it.
  if (auto it = m.temporary.find(h); it != m.temporary.end()) it->second->m_hObject = nullptr;
  auto wrapper = std::make_unique<T>();
  wrapper->m_hObject = h;  // not Attach: a temporary never owns its handle
  T* raw = wrapper.get();
  m.temporary[h] = std::move(wrapper);
  return raw;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject) return FALSE;
  m_hObject = hObject;
  maps().permanent[hObject] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) {
    auto& permanent = maps().permanent;
    // Another object may have attached the same handle since, and its entry must stay.
    if (auto it = permanent.find(h); it != permanent.end() && it->second == this) permanent.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach comes first, so no map entry is left for a handle value the system may use again.
  return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return from_handle<CGdiObject>(h); }

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (!CreatePen(nPenStyle, nWidth, crColor)) AfxThrowResourceException();
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CPen* CPen::FromHandle(HPEN h) { return from_handle<CPen>(h); }

CBrush::CBrush(COLORREF crColor) {
  if (!CreateSolidBrush(crColor)) AfxThrowResourceException();
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

CBrush* CBrush::FromHandle(HBRUSH h) { return from_handle<CBrush>(h); }

CFont* CFont::FromHandle(HFONT h) { return from_handle<CFont>(h); }

void AfxDeleteTempObjects() {
  auto& temporary = maps().temporary;
  for (auto& [h, wrapper] : temporary) wrapper->m_hObject = nullptr;  // never delete what is not ours
  temporary.clear();
}
