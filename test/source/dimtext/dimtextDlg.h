// The dialog of the dialog program, and its painting.
#ifndef DIMTEXT_DIMTEXTDLG_H
#define DIMTEXT_DIMTEXTDLG_H

#include "StdAfx.h"
#include "resource.h"

class CDimtextDlg : public CDialog {
 public:
  explicit CDimtextDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_DIMTEXT_DIALOG };

 protected:
  HICON m_hIcon;

  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  DECLARE_MESSAGE_MAP()
};

#endif
