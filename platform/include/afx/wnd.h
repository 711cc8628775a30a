// A window as a framework object: a CWnd wraps a window handle and receives
// the window's messages through its message map.
#ifndef AFX_WND_H
#define AFX_WND_H

#include "afx/msgmap.h"
#include "afx/types.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon)));
  }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  int GetWindowText(LPSTR lpszString, int nMaxCount) const { return ::GetWindowTextA(m_hWnd, lpszString, nMaxCount); }
  virtual BOOL DestroyWindow();

  // Binds the object to a window handle (the object then receives its
  // messages) and unbinds it.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Dispatches one message through the message map; TRUE when handled, the
  // message's result in *pResult.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

  DECLARE_MESSAGE_MAP()
};

// Runs one message through the framework: the window's message map, with
// the framework's exception handling and clean-up of temporary objects.
BOOL AfxCallWndMsg(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

#endif
