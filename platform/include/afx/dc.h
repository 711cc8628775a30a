// Device contexts as framework objects, and the paint context that begins
// and ends painting a window.
#ifndef AFX_DC_H
#define AFX_DC_H

#include "afx/gdiobj.h"
#include "afx/types.h"

class CWnd;

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  BOOL Attach(HDC hDC);
  HDC Detach();

  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->GetSafeHandle()) : nullptr); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  virtual BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
};

class CPaintDC : public CDC {
 public:
  // Begins painting the window; throws the resource exception when no
  // context can be had.
  explicit CPaintDC(CWnd* pWnd);
  // Ends painting and releases the context.
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};

#endif
