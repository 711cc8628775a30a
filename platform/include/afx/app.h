// The application object, the framework's entry point and resource lookup.
#ifndef AFX_APP_H
#define AFX_APP_H

#include "afx/except.h"
#include "afx/wnd.h"

// The framework's help command (the system's headers do not define it).
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop of the thread's modeless windows; this framework has
  // none (modal dialogs run their own loop), so it exits at once.
  virtual int Run();

  CWnd* m_pMainWnd = nullptr;
};

class CWinApp : public CWinThread {
 public:
  // A null name selects the default: the program's file name.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication();
  // Turns on the three-dimensional look of dialogs for the process.
  BOOL Enable3dControls();
  // The reaction to the help command: there is no help viewer on this
  // system, so it says so on the standard error stream.
  afx_msg void OnHelp();
  // Called with an exception that escaped a message handler: reports it on
  // the standard error stream and keeps a failed paint from repeating.
  virtual LRESULT ProcessWndProcException(CException* e, UINT message, HWND hWnd);

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 0;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// The module holding the resource of that name and type (the program's own
// when none does).
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// Sets up the framework for the program; FALSE (with a message on stderr)
// when there is nowhere to show windows.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The framework's entry: initialises, runs InitInstance on the application
// object and, when that returns FALSE, ends without a message loop.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

#endif
