/*
 * Binds CWnd objects to window handles and dispatches messages to them. Attach and Detach keep the
 * handle map that FromHandlePermanent searches; AfxCallWndMsg passes a message to the virtual
 * OnWndMsg, which looks up the message map, and turns an escaped exception into a result.
 */
#include "afx/wnd.h"

#include "afx/app.h"
#include "afx/gdiobj.h"

#include <unordered_map>

namespace {

std::unordered_map<HWND, CWnd*>& permanent_windows() {
  static std::unordered_map<HWND, CWnd*> m;
  return m;
}

// Handlers can send messages that dispatch again; the count tells the outermost call from the
// nested ones.
int g_dispatch_depth = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  if (m_hWnd) {
    HWND h = Detach();
    ::DestroyWindow(h);
  }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Unbound first, so messages sent during destruction no longer find this object through
  // FromHandlePermanent.
  HWND h = Detach();
  return ::DestroyWindow(h);
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew) return FALSE;
  m_hWnd = hWndNew;
  permanent_windows()[hWndNew] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) permanent_windows().erase(h);
  m_hWnd = nullptr;
  return h;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  auto& m = permanent_windows();
  auto it = m.find(hWnd);
  return it == m.end() ? nullptr : it->second;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  // The low word is the command id and the high word the notification code: wParam 1234 gives id
  // 1234, code 0.
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  *pResult = 0;
  if (message == WM_COMMAND) return OnCommand(wParam, lParam);
  const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0);
  if (!e) return FALSE;
  switch (e->nSig) {
    case AfxSig_vv:
      (this->*static_cast<void (CWnd::*)()>(e->pfn))();
      return TRUE;
    case AfxSig_hv:
      // The entry holds the handler cast from this exact type (see
      // ON_WM_QUERYDRAGICON); casting back restores it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
      *pResult = reinterpret_cast<LRESULT>((this->*reinterpret_cast<HCURSOR (CWnd::*)()>(e->pfn))());
#pragma GCC diagnostic pop
      return TRUE;
    // An entry with a signature not listed here counts as unhandled.
    default:
      return FALSE;
  }
}

BOOL AfxCallWndMsg(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  BOOL handled = FALSE;
  // Saved now because a handler may detach the window before it throws, which clears m_hWnd.
  const HWND hWnd = pWnd->m_hWnd;
  ++g_dispatch_depth;
  try {
    handled = pWnd->OnWndMsg(message, wParam, lParam, pResult);
  } catch (CException* e) {
    CWinApp* app = AfxGetApp();
    *pResult = app ? app->ProcessWndProcException(e, message, hWnd) : 0;
    // Only after the report, which still reads the exception's text.
    e->Delete();
    handled = TRUE;
  }
  // Temporary wrappers may be in use by an outer handler until it returns.
  if (--g_dispatch_depth == 0) AfxDeleteTempObjects();
  return handled;
}
