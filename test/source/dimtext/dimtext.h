// The application class of the dialog program.
#ifndef DIMTEXT_DIMTEXT_H
#define DIMTEXT_DIMTEXT_H

#include "StdAfx.h"
#include "resource.h"

class CDimtextApp : public CWinApp {
 public:
  CDimtextApp();

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CDimtextApp theApp;

#endif
