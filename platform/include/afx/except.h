// The framework's exceptions. They are thrown by pointer and released with
// Delete(); the resource exception is one preallocated object (running out
// of resources must not need an allocation), so its Delete() does nothing.
#ifndef AFX_EXCEPT_H
#define AFX_EXCEPT_H

#include "afx/system.h"

class CException {
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  virtual ~CException() = default;
  // Frees an exception made on the heap; does nothing for a preallocated one.
  void Delete();
  // Writes the exception's message; FALSE when it has none.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

  BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
 public:
  using CException::CException;
};

class CResourceException : public CSimpleException {
 public:
  CResourceException() : CSimpleException(FALSE) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowResourceException();

#endif
