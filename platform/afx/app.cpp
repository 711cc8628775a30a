/*
 * Starts a framework program, holds the pointer to its application object and reports exceptions
 * that escape a message handler. A CWinApp registers itself in g_app when constructed, so the
 * program's object must exist before AfxWinMain runs. AfxWinMain then goes through AfxWinInit,
 * InitApplication, InitInstance and Run in that order, and a step that fails ends the start with
 * an exit code.
 */
#include "afx/app.h"

#include <cstdio>
#include <iostream>

namespace {
CWinApp* g_app = nullptr;
}

// Returning FALSE makes AfxWinMain skip Run and return ExitInstance's value, so a program that
// does not override this ends at once.
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
int CWinThread::Run() { return ExitInstance(); }

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) { g_app = this; }

CWinApp::~CWinApp() {
  // A later CWinApp may have replaced this one in g_app, and its registration must survive.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::Enable3dControls() {
  afx_system::set_3d_controls(true);
  return TRUE;
}

void CWinApp::OnHelp() {
  std::cerr << (m_pszAppName ? m_pszAppName : "program") << ": no help is available on this system\n";
}

LRESULT CWinApp::ProcessWndProcException(CException* e, UINT message, HWND hWnd) {
  char text[256];
  // CException's own GetErrorMessage returns FALSE, so exceptions without a text get this general
  // one.
  if (!e->GetErrorMessage(text, sizeof text)) std::snprintf(text, sizeof text, "An unexpected error occurred.");
  std::cerr << (m_pszAppName ? m_pszAppName : "program") << ": " << text << " (while handling message 0x"
            << std::hex << message << std::dec << ")\n";
  // A paint that failed is not asked for again, or it would fail for ever.
  if (message == WM_PAINT) ::ValidateRect(hWnd, nullptr);
  // AfxDlgProc hands this result on as its own return value for WM_INITDIALOG.
  return message == WM_INITDIALOG ? -1 : 0;
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app && g_app->m_hInstance ? g_app->m_hInstance : ::GetModuleHandleA(nullptr); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
  // A program here is one module: its resources, if it has the one asked
  // for, are in it, and when it has not, the answer is the same module.
  (void)lpszName;
  (void)lpszType;
  return AfxGetResourceHandle();
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  const char* exe = afx_system::program_name();
  if (app) {
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    app->m_pszExeName = exe;
    // A name given to the constructor wins over the executable's.
    if (!app->m_pszAppName) app->m_pszAppName = exe;
  }
  std::string error;
  if (!afx_system::prepare_windows(error)) {
    std::cerr << exe << ": " << error << "\n";
    return FALSE;
  }
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return 1;
  if (!app) return 1;
  if (!app->InitApplication()) return app->ExitInstance();
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
