// The framework headers the program uses.
#ifndef DIMTEXT_STDAFX_H
#define DIMTEXT_STDAFX_H

#include "afx/framework.h"

#endif
