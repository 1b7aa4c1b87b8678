#include "installer/win32/installer_app.h"

#include "installer/win32/installer_dlg.h"

namespace {
const MessageMapEntry kAppEntries[] = {
    OnCommand<&CWinApp::OnHelp>(ID_HELP, 0),
};
}  // namespace
const MessageMap CInstallerApp::messageMap = {&CWinApp::messageMap, kAppEntries, std::size(kAppEntries)};

CInstallerApp theApp;

BOOL CInstallerApp::InitInstance() {
  CInstallerDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  // Nothing outlives the dialog; no message loop follows.
  m_pMainWnd = nullptr;
  return FALSE;
}
