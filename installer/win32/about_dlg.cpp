/*
 * Builds the About box from the dialog template IDD_ABOUTBOX.
 */
#include "installer/win32/about_dlg.h"

#include "installer/res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
