// The dialog: sets its icon and paints a yellow square crossed by a fan of
// lines in a red frame, and the word "Fading..." in ever smaller letters.
#include "dimtextDlg.h"

BEGIN_MESSAGE_MAP(CDimtextDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CDimtextDlg::CDimtextDlg(CWnd* pParent) : CDialog(CDimtextDlg::IDD, pParent) {
  // The icon belongs to the program's resources and is shared: it is never
  // released here.
  HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON);
  m_hIcon = ::LoadIconA(hInst, MAKEINTRESOURCE(IDR_MAINFRAME));
}

BOOL CDimtextDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // One image serves as both the big and the small icon.
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  return TRUE;
}

void CDimtextDlg::OnPaint() {
  CPaintDC dc(this);
  // Tenths of a millimetre, y upwards, origin at the top left corner.
  dc.SetMapMode(MM_LOMETRIC);

  CBrush brush(RGB(255, 255, 192));
  dc.FillRect(CRect(100, -100, 600, -600), &brush);

  // A fan of lines through the centre (350, -350) with the default pen: for
  // each p one line from the bottom edge to the top and one from the left
  // edge to the right.
  for (int p = 100; p <= 600; p += 50) {
    dc.MoveTo(p, -600);
    dc.LineTo(700 - p, -100);
    dc.MoveTo(100, -p);
    dc.LineTo(600, p - 700);
  }

  CPen pen(PS_SOLID, 30, RGB(255, 0, 0));
  CPen* pOldPen = dc.SelectObject(&pen);
  dc.MoveTo(100, -100);
  dc.LineTo(100, -600);
  dc.LineTo(600, -600);
  dc.LineTo(600, -100);
  dc.LineTo(100, -100);
  dc.SelectObject(pOldPen);

  // Each letter 0.8 times as tall as the one before, all on the baseline of
  // the square's bottom edge, each where the one before ended.
  static const char szText[] = "Fading...";
  float fHeight = 500.0f;
  dc.SetTextAlign(TA_BASELINE);
  dc.SetBkMode(TRANSPARENT);
  int x = 700;
  for (int i = 0; i < 9; i++) {
    CFont font;
    font.Attach(::CreateFontA(static_cast<int>(-fHeight), 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              VARIABLE_PITCH | FF_SWISS, "Arial"));
    CFont* pOldFont = dc.SelectObject(&font);
    dc.TextOut(x, -600, &szText[i], 1);
    x += dc.GetTextExtent(&szText[i], 1).cx;
    dc.SelectObject(pOldFont);
    fHeight *= 0.8f;
  }
}

HCURSOR CDimtextDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
