// The dialog program: its application object shows the one dialog modally
// and ends the program when the dialog closes.
#include "dimtext.h"

#include "dimtextDlg.h"

BEGIN_MESSAGE_MAP(CDimtextApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CDimtextApp::CDimtextApp() : CWinApp(nullptr) {}

CDimtextApp theApp;

BOOL CDimtextApp::InitInstance() {
  Enable3dControls();

  CDimtextDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog has closed: end the program rather than start a message loop.
  return FALSE;
}
