/*
 * Shows the install root and instructions, lets the user choose another folder and runs the
 * install. OnInitDialog fills the InstallCommand state that the later handlers work on. The root
 * exists twice: m_szInstallRoot receives the chosen path, and m_strInstallRoot is the copy that
 * UpdateData exchanges with the edit. OnInstall keeps each outcome in m_lastInstall, from which
 * ExitCode gives the run's result after the dialog has closed.
 */
#include "installer/win32/installer_dlg.h"

#include <shlobj.h>

#include "framework/exit_code.h"
#include "framework/win32/app.h"
#include "installer/exit_status.h"
#include "installer/icon_position.h"
#include "installer/logged_platform.h"
#include "installer/res/resource.h"
#include "installer/win32/about_dlg.h"
#include "installer/win32/install_platform.h"

const MessageMapEntry CInstallerDlg::messageEntries[] = {
    OnMessage<&CInstallerDlg::OnSysCommand>(WM_SYSCOMMAND),
    OnMessage<&CInstallerDlg::OnPaint>(WM_PAINT),
    OnMessage<&CInstallerDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    OnCommand<&CInstallerDlg::OnInstall>(IDC_INSTALL, BN_CLICKED),
    OnCommand<&CInstallerDlg::OnChangeFolder>(IDC_CHANGE_FOLDER, BN_CLICKED),
};
const MessageMap CInstallerDlg::messageMap = {&CDialog::messageMap, messageEntries, std::size(messageEntries)};

CInstallerDlg::CInstallerDlg(CWnd* pParent) : CDialog(IDD_INSTALLER_DIALOG, pParent) {
  m_strInstallRoot = "";
  // An icon loaded this way is shared, so the dialog must not destroy it.
  m_hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

void CInstallerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_INSTALL_ROOT, m_strInstallRoot);
}

BOOL CInstallerDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (HMENU menu = GetSystemMenu(FALSE)) {
    CString about = LoadFrameworkString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  {
    // The edit shows the root (the command line's, if it gave one) also
    // when the layout refuses the installer's path or the header names
    // cannot be read, either of which throws once the layout is set (the
    // install button then reports it again).
    struct ShowRoot {
      CInstallerDlg& dlg;
      ~ShowRoot() {
        // Runs at the end of the block, whether the start returned or threw, and so before
        // LogStart. An empty given root leaves the start's own root in place.
        if (!dlg.m_strGivenRoot.IsEmpty()) dlg.UseRoot(dlg.m_strGivenRoot);
        dlg.UpdateData(FALSE);
      }
    } showRoot{*this};
    StartOnThisMachine(*this);
  }
  LogStart(*this);

  // Built after the start because the texts use the run's display and folder names.
  const CString lines[] = {
      "●" + m_strDisplayName + "のインストール",
      "右下の「インストール」ボタンをクリックすると、",
      "下記のフォルダの下に新しいフォルダ（" + m_strFolderName + "）が作られ",
      "そこへプログラムがインストールされます。",
      "プログラムのショートカットがデスクトップに作られますので、",
      "プログラムはデスクトップから起動してください。",
      "",
      "●" + m_strDisplayName + "のアンインストール",
      "uninstallのアイコンをダブルクリックしてください。",
      "",
  };
  // Index -1 appends without sorting, so the order stays although the list
  // box sorts.
  HWND list = ::GetDlgItem(m_hWnd, IDC_LINES);
  for (const CString& line : lines)
    ::SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line.c_str()));
  return TRUE;
}

void CInstallerDlg::OnSysCommand(UINT nID, LPARAM) {
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
  // compares as 0xF060. IDM_ABOUTBOX must therefore have those bits clear.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    Default();
  }
}

void CInstallerDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  // Created only when minimised: beginning to paint validates the update region, which would leave
  // Default() nothing to draw.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  RECT rect;
  GetClientRect(&rect);
  const IconPosition at = CentredIconPosition(rect.right - rect.left, rect.bottom - rect.top,
                                              ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
  ::DrawIcon(dc.m_hDC, at.x, at.y, m_hIcon);
}

// Windows treats icon and cursor handles alike, so the cast is enough.
HCURSOR CInstallerDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CInstallerDlg::OnInstall() {
  Win32InstallPlatform platform(*this);
  // The outcome is noted for the exit code; the error goes on to the
  // dispatch's report as before.
  try {
    RunLoggedInstall(*this, platform, m_bNoShortcut);
    // A later run overwrites an earlier one: a failure followed by a successful retry ends as
    // kDone.
    m_lastInstall = exitcode::kDone;
  } catch (const CException& e) {
    m_lastInstall = ExitCodeForFailure(e, *this, IsAdministrator());
    // Rethrows the original object, so the dispatch still sees its exact type.
    throw;
  } catch (...) {
    m_lastInstall = exitcode::kFailed;
    throw;
  }
}

// m_lastInstall is empty if no install was tried; ExitCodeAtClose then has only the command's
// state and the user's rights to go by.
int CInstallerDlg::ExitCode() const { return ExitCodeAtClose(m_lastInstall, *this, IsAdministrator()); }

void CInstallerDlg::OnChangeFolder() {
  const CString title = "選択したフォルダの下に" + m_strFolderName + "フォルダが作られます";
  char displayName[500];
  BROWSEINFOA info = {};
  info.hwndOwner = nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  // The structure only borrows this pointer, so title must live until the folder dialog returns.
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = nullptr;
  info.lParam = 0;
  info.iImage = 0;
  // Cancelling gives a null list, which the valid() test below catches.
  const ScopedItemList items(::SHBrowseForFolderA(&info));
  if (!items.valid()) {
    const char kNotChosen[] = "ディレクトリ選択されませんでした";
    if (m_pLog) m_pLog->Write(MessageTag(MB_OK), kNotChosen);
    MessageBox(kNotChosen, "キャンセル", MB_OK);
  } else {
    // Only a path the shell really gave replaces the root.
    char chosen[MAX_PATH];
    if (::SHGetPathFromIDListA(items.get(), chosen) && chosen[0]) lstrcpyA(m_szInstallRoot, chosen);
  }
  // Reached after a cancel too; the buffer is then unchanged and the edit shows the same root
  // again.
  m_strInstallRoot = m_szInstallRoot;
  UpdateData(FALSE);
}
