// Numeric constants of the window and drawing services.
//
// Plain #defines only, with no C++ in them, so that the resource compiler's
// preprocessor can read this file too (resource scripts use the style bits).
#ifndef LAYER_CONSTS_H
#define LAYER_CONSTS_H

// Window styles.
#define WS_POPUP          0x80000000L
#define WS_VISIBLE        0x10000000L
#define WS_CAPTION        0x00C00000L
#define WS_SYSMENU        0x00080000L
#define WS_THICKFRAME     0x00040000L
#define WS_MINIMIZEBOX    0x00020000L
#define WS_MAXIMIZEBOX    0x00010000L
#define WS_EX_APPWINDOW   0x00040000L

// Dialog styles.
#define DS_SETFONT        0x40L
#define DS_MODALFRAME     0x80L

// Messages.
#define WM_PAINT          0x000F
#define WM_CLOSE          0x0010
#define WM_ERASEBKGND     0x0014
#define WM_QUERYDRAGICON  0x0037
#define WM_GETICON        0x007F
#define WM_SETICON        0x0080
#define WM_INITDIALOG     0x0110
#define WM_COMMAND        0x0111
#define WM_SYSCOMMAND     0x0112

#define SC_CLOSE          0xF060
#define ICON_SMALL        0
#define ICON_BIG          1

// Dialog end codes and command identifiers.
#define IDOK              1
#define IDCANCEL          2
#define ID_HELP           0xE146

// Resource types (used through MAKEINTRESOURCE).
#define RT_ICON_ID        3
#define RT_DIALOG_ID      5
#define RT_GROUP_ICON_ID  14
#define RT_VERSION_ID     16

// Mapping modes.
#define MM_TEXT           1
#define MM_LOMETRIC       2

// Pen styles.
#define PS_SOLID          0
#define PS_NULL           5

// Background modes.
#define TRANSPARENT       1
#define OPAQUE            2

// Text alignment.
#define TA_NOUPDATECP     0
#define TA_UPDATECP       1
#define TA_LEFT           0
#define TA_RIGHT          2
#define TA_CENTER         6
#define TA_TOP            0
#define TA_BOTTOM         8
#define TA_BASELINE       24

// Font fields.
#define FW_DONTCARE       0
#define FW_NORMAL         400
#define FW_BOLD           700
#define ANSI_CHARSET      0
#define DEFAULT_CHARSET   1
#define OUT_DEFAULT_PRECIS   0
#define CLIP_DEFAULT_PRECIS  0
#define DEFAULT_QUALITY      0
#define DEFAULT_PITCH     0
#define FIXED_PITCH       1
#define VARIABLE_PITCH    2
#define FF_DONTCARE       0x00
#define FF_ROMAN          0x10
#define FF_SWISS          0x20
#define FF_MODERN         0x30

// Stock objects.
#define WHITE_BRUSH       0
#define BLACK_BRUSH       4
#define NULL_BRUSH        5
#define WHITE_PEN         6
#define BLACK_PEN         7
#define NULL_PEN          8
#define SYSTEM_FONT       13

// Object types reported by GetObjectType.
#define OBJ_PEN           1
#define OBJ_BRUSH         2
#define OBJ_DC            3
#define OBJ_FONT          6

// Device capabilities.
#define HORZRES           8
#define VERTRES           10
#define LOGPIXELSX        88
#define LOGPIXELSY        90

#endif
