#include "afx/dialog.h"

#include "afx/app.h"

namespace {

// The dialog procedure of every framework dialog: the first message,
// WM_INITDIALOG, carries the CDialog, which is then bound to the window;
// every message goes through the dialog's message map.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && lParam) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog->m_hWnd) dialog->Attach(hWnd);
  }
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (!wnd) return FALSE;
  LRESULT result = 0;
  const BOOL handled = AfxCallWndMsg(wnd, message, wParam, lParam, &result);
  if (message == WM_INITDIALOG || message == WM_QUERYDRAGICON) return handled ? result : 0;
  return handled;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, CDialog::OnOK)
  ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  HINSTANCE inst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  const INT_PTR result = ::DialogBoxParamA(inst, m_lpszTemplateName, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                           AfxDlgProc, reinterpret_cast<LPARAM>(this));
  // The dialog manager destroyed the window; unbind from its handle.
  Detach();
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
  HINSTANCE inst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  HWND h = ::CreateDialogParamA(inst, m_lpszTemplateName, pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxDlgProc,
                                reinterpret_cast<LPARAM>(this));
  if (!h) Detach();
  return h != nullptr;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_INITDIALOG) {
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  // Commands the dialog does not handle go on to the application.
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode) : FALSE;
}
