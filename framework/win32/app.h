// The one application object: names, wait cursor, message boxes, the
// report of an exception that left a message handler, help. The program
// entry (WinMain, in app.cpp) runs InitInstance and ExitInstance on it.
#pragma once

#include "framework/cstring.h"
#include "framework/error_report.h"
#include "framework/exception.h"
#include "framework/win32/window.h"

constexpr UINT ID_HELP = 57670;

class CWinApp : public CCmdTarget {
 public:
  // Null: the name comes from string 57344 or the program's file name.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance() { return 0; }
  // The message loop, for an InitInstance that returns TRUE.
  virtual int Run();

  // 1 begins the wait cursor, -1 ends it (counted), 0 shows it again.
  void DoWaitCursor(int nCode);
  // A message box owned by the main window, captioned with the app name.
  virtual int DoMessageBox(const char* prompt, UINT type, UINT helpId);
  // Finishes a message whose handler threw: the report and the result.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
  // What a failed handler of `msg` reports and returns (a command from a
  // control is told apart from a menu or accelerator command by its lParam).
  static report::MessageRule RuleFor(const MSG& msg);
  // Help for the dialog that holds the focus; 61703 if it cannot start.
  void OnHelp();
  // 0x20000 + the template id of the dialog holding the focus (else of the
  // main window's dialog); 0 without either.
  DWORD GetHelpContext() const;

  // Instance, application name and help path, before InitInstance.
  void InitApplication(HINSTANCE hInstance);

  CString m_strAppName;
  CString m_strHelpPath;
  CWnd* m_pMainWnd = nullptr;

 private:
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
};

CWinApp* AfxGetApp();
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK);
