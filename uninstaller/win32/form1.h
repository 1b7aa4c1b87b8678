// Form1: the uninstaller's one window, "アンインストール", with its one
// button Command2, whose click runs the uninstall command.
#pragma once

#include "framework/win32/win32.h"

class Form1 {
 public:
  // Builds the window where the system places new windows, shows it and
  // gives the button the focus. False when the window cannot be made.
  bool Create(HINSTANCE instance, int showCommand);
  // Whether the button's uninstall ran to its end (the exit code at close).
  bool Ran() const { return m_bRan; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnCommand(WPARAM wParam);
  // Runs an event procedure; an error it raises is the run time's to report,
  // and never unwinds through the system's frames.
  // The report ends the program with the error's code from the shared table.
  static void RunEvent(void (*procedure)());

  HWND m_hWnd = nullptr;
  HWND m_hCommand2 = nullptr;
  int m_nDpiX = 96;
  int m_nDpiY = 96;
  bool m_bRan = false;
};
