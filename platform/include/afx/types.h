// Small value classes of the framework: points, sizes and rectangles.
#ifndef AFX_TYPES_H
#define AFX_TYPES_H

#include "afx/system.h"

class CPoint : public tagPOINT {
 public:
  CPoint() : tagPOINT{0, 0} {}
  CPoint(int x0, int y0) : tagPOINT{x0, y0} {}
  // Implicit, so a plain POINT returned by a system call can be used where a CPoint is expected.
  CPoint(POINT p) : tagPOINT(p) {}
};

class CSize : public tagSIZE {
 public:
  CSize() : tagSIZE{0, 0} {}
  CSize(int cx0, int cy0) : tagSIZE{cx0, cy0} {}
  CSize(SIZE s) : tagSIZE(s) {}
};

class CRect : public tagRECT {
 public:
  CRect() : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
  CRect(const RECT& r) : tagRECT(r) {}
  // Right and bottom lie just outside: left 10 and right 50 give 40. Reversed edges give a
  // negative result.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Points at this object itself, so a call that fills a RECT writes straight into it.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

#endif
