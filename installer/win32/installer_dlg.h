// The installer's dialog: the instruction lines, the install root with its
// folder chooser, and the install button. It holds the whole run's state
// (layout, header names, work buffer) through InstallCommand.
#pragma once

#include "framework/win32/window.h"
#include "installer/install_command.h"

class CInstallerDlg : public CDialog, public InstallCommand {
 public:
  explicit CInstallerDlg(CWnd* pParent = nullptr);
  ~CInstallerDlg() override = default;

  const MessageMap* GetMessageMap() const override { return &messageMap; }
  static const MessageMap messageMap;

  HICON m_hIcon;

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
};
