// The installer's dialog: the instruction lines, the install root with its
// folder chooser, and the install button. It holds the whole run's state
// (layout, header names, work buffer) through InstallCommand.
#pragma once

#include <optional>

#include "framework/win32/window.h"
#include "installer/install_command.h"

class CInstallerDlg : public CDialog, public InstallCommand {
 public:
  explicit CInstallerDlg(CWnd* pParent = nullptr);
  ~CInstallerDlg() override = default;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  HICON m_hIcon;
  // From the command line: the root shown and used in place of the default
  // (empty: the default), and no shortcut.
  CString m_strGivenRoot;
  bool m_bNoShortcut = false;

  // The exit code once the dialog has closed (framework/exit_code.h).
  int ExitCode() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnInstall();
  void OnChangeFolder();

 private:
  static const MessageMapEntry messageEntries[];
  // The outcome of the last install, once one ran.
  std::optional<int> m_lastInstall;
};
