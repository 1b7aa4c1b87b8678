// The About box of the window menu.
#pragma once

#include "framework/win32/window.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override = default;
};
