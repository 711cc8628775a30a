// Identifiers of the dialog program's resources.
#define IDD_DIMTEXT_DIALOG  102
#define IDR_MAINFRAME       128
