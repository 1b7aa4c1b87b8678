#include "framework/win32/app.h"

#include "framework/error_report.h"
#include "framework/exit_code.h"
#include "framework/win_path.h"
#include "framework/win32/dll_search.h"
#include "framework/win32/module_path.h"

namespace {
CWinApp* g_app = nullptr;
constexpr UINT kAppTitleString = 57344;
}  // namespace

CWinApp* AfxGetApp() { return g_app; }

const MessageMap CWinApp::messageMap = {nullptr, nullptr, 0};

CWinApp::CWinApp(const char* appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

void CWinApp::InitApplication(HINSTANCE hInstance) {
  (void)hInstance;  // the program's own module, which GetOwnModulePath reads
  char path[MAX_PATH] = {};
  const bool exact = GetOwnModulePath(path, MAX_PATH);
  if (m_strAppName.IsEmpty()) {
    CString title = LoadFrameworkString(kAppTitleString);
    // A cut-off path ends inside a folder's name: the caption takes the
    // file's own name.
    m_strAppName =
        !title.IsEmpty() ? title : winpath::AppNameFromModulePath(exact ? path : OwnModulePathForDisplay().c_str());
  }
  // A cut-off or look-alike path names a help file in another folder, which
  // the help engine would open (and run its macros) for an elevated program.
  m_strHelpPath = exact ? winpath::HelpPathFromModulePath(path) : CString();
}

int CWinApp::Run() {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return ExitInstance();
}

void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  if (m_nWaitCursorCount > 0) {
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
  } else {
    m_nWaitCursorCount = 0;
    // An end without a begin must not hide the cursor.
    ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  }
}

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT) {
  HWND owner = m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd) ? ::GetLastActivePopup(m_pMainWnd->m_hWnd) : nullptr;
  return ::MessageBoxA(owner, prompt, m_strAppName, type);
}

report::MessageRule CWinApp::RuleFor(const MSG& msg) {
  return report::RuleForMessage(msg.message, msg.message == WM_COMMAND && msg.lParam != 0);
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* pMsg) {
  const report::MessageRule rule = RuleFor(*pMsg);
  if (rule.validateWindow) ::ValidateRect(pMsg->hwnd, nullptr);
  if (rule.report) {
    const report::ReportStyle style = report::DispatchStyle(report::KindOf(*e));
    if (style.shown) AfxMessageBox(report::ReportText(*e, rule.fallbackId), style.type);
  }
  return rule.result;
}

DWORD CWinApp::GetHelpContext() const {
  CDialog* dlg = nullptr;
  for (HWND w = ::GetFocus(); w && !dlg; w = ::GetParent(w)) dlg = CDialog::FromHandle(w);
  if (!dlg && m_pMainWnd) dlg = CDialog::FromHandle(m_pMainWnd->m_hWnd);
  return dlg ? 0x20000 + dlg->m_nIDHelp : 0;
}

void CWinApp::OnHelp() {
  const DWORD context = GetHelpContext();
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (m_strHelpPath.IsEmpty() || !::WinHelpA(owner, m_strHelpPath, HELP_CONTEXT, context))
    AfxMessageBox(report::kHelpFailed, MB_ICONEXCLAMATION);
}

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
  CWinApp* app = AfxGetApp();
  return app ? app->DoMessageBox(text, type, helpId) : ::MessageBoxA(nullptr, text, "", type);
}

int AfxMessageBox(UINT idPrompt, UINT type) { return AfxMessageBox(LoadFrameworkString(idPrompt), type, idPrompt); }

// The program entry: the framework's start, the application's InitInstance,
// its message loop when it asks for one, and its ExitInstance.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  HardenDllSearch();  // before anything can load a library from beside the exe
  CWinApp* app = AfxGetApp();
  if (!app) return exitcode::kFailed;
  try {
    app->InitApplication(hInstance);
    return app->InitInstance() ? app->Run() : app->ExitInstance();
  } catch (CException& e) {
    MSG msg = {nullptr, 0, 0, 0, 0, {0, 0}};
    try {
      app->ProcessWndProcException(&e, &msg);
    } catch (...) {
    }
  } catch (...) {
    ::MessageBoxA(nullptr, LoadFrameworkString(report::kInternalFailure), app->m_strAppName, MB_ICONSTOP);
  }
  return exitcode::kFailed;
}
