/*
 * Supplies exception texts and throws the resource exception by pointer, which handlers release
 * with Delete.
 */
#include "afx/except.h"

#include <cstring>

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError > 0) *lpszError = '\0';
  return FALSE;
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (!lpszError || nMaxError == 0) return FALSE;
  static const char kMessage[] = "A required resource was unavailable.";
  std::strncpy(lpszError, kMessage, nMaxError - 1);
  // strncpy adds no terminator when it cuts the text: with nMaxError 11 the result is "A required"
  // and this zero.
  lpszError[nMaxError - 1] = '\0';
  return TRUE;
}

void AfxThrowResourceException() {
  // Static, so throwing needs no heap allocation.
  static CResourceException preallocated;
  throw static_cast<CResourceException*>(&preallocated);
}
