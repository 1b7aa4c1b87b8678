// The installer's application object: runs the dialog as its main window.
#pragma once

#include "framework/win32/app.h"

class CInstallerApp : public CWinApp {
 public:
  CInstallerApp() : CWinApp(nullptr) {}
  ~CInstallerApp() override = default;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  BOOL InitInstance() override;
};
