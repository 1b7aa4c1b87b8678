// The installer's application object: reads the command line, then runs
// the dialog as its main window, or, silent, the install command without
// any window.
#pragma once

#include <memory>

#include "framework/log.h"
#include "framework/win32/app.h"
#include "installer/command_line.h"

class CInstallerApp : public CWinApp {
 public:
  CInstallerApp() : CWinApp(nullptr) {}
  ~CInstallerApp() override = default;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  BOOL InitInstance() override;
  // The run's exit code (framework/exit_code.h).
  int ExitInstance() override { return m_nExitCode; }
  // Every framework box goes to the log too; silent, only there.
  int DoMessageBox(const char* prompt, UINT type, UINT helpId) override;

 private:
  // The install command without a window: the start, the command line's
  // root, the install; an error is reported as the install button's would
  // be. The exit code.
  int RunSilent();
  // Notes the end in the log and keeps the code; returns FALSE (no loop).
  BOOL Finish(int exitCode);
  // A line in the log, if there is one; a log that fails is noted, not thrown.
  void Note(const char* tag, const char* text);

  InstallerOptions m_options;
  std::unique_ptr<CLogFile> m_log;
  bool m_bLogFailed = false;
  int m_nExitCode = 0;
};
