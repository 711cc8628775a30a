// The window (USER) and drawing (GDI) services that the framework is written
// against. On Linux the layer in platform/layer implements them over one of
// the backends in platform/backend; which operations each backend supports is
// listed in its header.
//
// Implemented window services: the dialog manager (CreateDialogParamA,
// DialogBoxParamA, EndDialog, DestroyWindow), message sending, invalidation
// and painting (InvalidateRect, ValidateRect, UpdateWindow, BeginPaint,
// EndPaint), GetClientRect, GetWindowTextA, IsWindow, icon loading from the
// module's resources (LoadIconA), resource lookup (FindResourceA) and
// FillRect. Not implemented: child controls (a template's controls are read
// but not created), menus, timers, posted messages, system icons
// (LoadIconA(NULL, ...) returns NULL).
//
// Implemented drawing services: solid pens and brushes, fonts from a
// character or cell height, stock objects, object selection and deletion,
// the MM_TEXT and MM_LOMETRIC mapping modes, MoveToEx/LineTo, text output
// with alignment, background mode and colour, text extents, device caps.
// Not implemented: regions as objects, bitmaps, palettes, paths, other
// mapping modes (SetMapMode refuses them and returns 0).
#ifndef LAYER_API_H
#define LAYER_API_H

#include "layer/types.h"

// ---- Window services --------------------------------------------------------
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

// ---- Drawing services -------------------------------------------------------
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCSTR pszFaceName);
HGDIOBJ GetStockObject(int i);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ ho);
DWORD GetObjectType(HGDIOBJ h);
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
UINT SetTextAlign(HDC hdc, UINT align);
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz);
int GetDeviceCaps(HDC hdc, int index);

#endif
