// The window framework: everything a program built on it includes.
#ifndef AFX_FRAMEWORK_H
#define AFX_FRAMEWORK_H

#include "afx/app.h"
#include "afx/dc.h"
#include "afx/dialog.h"
#include "afx/except.h"
#include "afx/gdiobj.h"
#include "afx/msgmap.h"
#include "afx/types.h"
#include "afx/wnd.h"

#endif
