// Drawing objects owned by framework objects: the object's destruction
// deletes the drawing object it holds. Handles met without an owner (the
// previous object that a selection returns) get temporary wrappers that the
// framework frees after the current message, without deleting the handle.
#ifndef AFX_GDIOBJ_H
#define AFX_GDIOBJ_H

#include "afx/system.h"

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject();

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }

  // Takes ownership of a handle; FALSE for a null handle.
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  // Deletes the drawing object now; FALSE when there is none or the system
  // refuses.
  BOOL DeleteObject();

  static CGdiObject* FromHandle(HGDIOBJ hObject);

  HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // Throws the resource exception when the pen cannot be made.
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // Throws the resource exception when the brush cannot be made.
  explicit CBrush(COLORREF crColor);
  BOOL CreateSolidBrush(COLORREF crColor);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH hBrush);
};

class CFont : public CGdiObject {
 public:
  CFont() = default;
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT hFont);
};

// Frees the temporary wrappers made since the last call.
void AfxDeleteTempObjects();

#endif
