/*
 * Carries a Win32 message from the system to a member function and its result back. DoModal hands
 * the object to DialogProc, which ties it to the window at WM_INITDIALOG and from then on passes
 * messages to the virtual OnWndMsg. That looks for a handler in the window's message maps, and a
 * dialog then tries the application's maps for commands. Exceptions stop in DialogProc or, during
 * data exchange, in UpdateData, and turn into reports. The tie through m_hWnd and DWLP_USER lasts
 * until WM_NCDESTROY, so the object has to outlive its window.
 */
#include "framework/win32/window.h"

#include <new>
#include <string>

#include "framework/error_report.h"
#include "framework/win32/app.h"

// The report code has its own copies of these Win32 values; the build stops when one differs.
static_assert(report::kWmCreate == WM_CREATE && report::kWmPaint == WM_PAINT && report::kWmCommand == WM_COMMAND);
static_assert(report::kMbIconStop == MB_ICONSTOP && report::kMbIconExclamation == MB_ICONEXCLAMATION &&
              report::kMbSystemModal == MB_SYSTEMMODAL);

MessageHandler CCmdTarget::FindHandler(UINT message, UINT id, UINT code) const {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base)
    for (std::size_t i = 0; i < map->count; ++i) {
      const MessageMapEntry& e = map->entries[i];
      if (e.message != message) continue;
      // Only commands compare id and code; for other messages the first row with the message wins.
      if (message == WM_COMMAND && (e.id != id || e.code != code)) continue;
      return e.handler;
    }
  return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) const {
  // A null caption would make Windows show its own "Error" title.
  if (!caption) caption = AfxGetApp() ? AfxGetApp()->m_strAppName.c_str() : "";
  return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CWnd::CenterWindow() {
  RECT self;
  ::GetWindowRect(m_hWnd, &self);
  RECT area;
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) ::GetWindowRect(::GetDesktopWindow(), &area);
  RECT centre = area;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // A minimised owner's rectangle lies off the screen, so such an owner is passed over.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &centre);

  const int width = self.right - self.left;
  const int height = self.bottom - self.top;
  int x = (centre.left + centre.right) / 2 - width / 2;
  int y = (centre.top + centre.bottom) / 2 - height / 2;
  // Keep it on the work area.
  if (x + width > area.right) x = area.right - width;
  // The left and top edges are checked last, so a dialog larger than the work area keeps its upper
  // left corner visible: width 1200 on an area from 0 to 1000 gives x = -100, then -200, then 0.
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
  const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
  MessageHandler handler = FindHandler(message, id, code);
  if (!handler) return false;
  // A handler may send messages to this window again: keep each call's flag.
  const bool outer = m_bDefault;
  m_bDefault = false;
  // The destructor puts the outer call's flag back on a throw as well as on a return. The return
  // value below is computed before it runs, so it still sees what this handler set through
  // Default().
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{m_bDefault, outer};
  *result = handler(this, wParam, lParam);
  return !m_bDefault;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    int n = ::GetWindowTextLengthA(control);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    // The length asked for first may be larger than the text, so the count really copied sets the
    // length of `value`.
    n = ::GetWindowTextA(control, &text[0], n + 1);
    value = CString(text.c_str(), n);
  } else {
    ::SetWindowTextA(control, value);
  }
}

// Calls through these member pointers stay virtual: a derived dialog that overrides OnOK or
// OnCancel needs no row of its own. BN_CLICKED is 0, the code that Enter and Esc send too.
const MessageMapEntry kDialogEntries[] = {
    OnCommand<&CDialog::OnOK>(IDOK, BN_CLICKED),
    OnCommand<&CDialog::OnCancel>(IDCANCEL, BN_CLICKED),
};
const MessageMap CDialog::messageMap = {nullptr, kDialogEntries, std::size(kDialogEntries)};

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    // The last active popup may be another open dialog; owning the new one by it disables the
    // right window. A dialog that is itself the main window cannot be its own owner.
    if (main && main != this && main->m_hWnd) owner = ::GetLastActivePopup(main->m_hWnd);
  }
  // `this` arrives in DialogProc as the lParam of WM_INITDIALOG. The call returns what EndDialog
  // was given, or -1 when the dialog could not be created.
  return ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nIDTemplate), owner, &CDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE lets the system set the focus to the first control; an override that sets it itself
  // returns FALSE.
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange has been reported already; the dialog stays open for another try.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {

void ReportInDataExchange(const CException& e) {
  report::ReportStyle style = report::DataExchangeStyle(report::KindOf(e));
  if (style.shown) AfxMessageBox(report::ReportText(e, report::kInternalFailure), style.type);
}

}  // namespace

// Other exception types pass through to DialogProc, which reports them as internal errors.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (const CException& e) {
    ReportInDataExchange(e);
  } catch (const std::bad_alloc&) {
    ReportInDataExchange(CMemoryException());
  }
  return FALSE;
}

CDialog* CDialog::FromHandle(HWND hwnd) {
  // DWLP_USER holds a CDialog only under this class's procedure, so that is compared before the
  // cast.
  if (!hwnd || ::GetWindowLongPtrA(hwnd, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&CDialog::DialogProc))
    return nullptr;
  return reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
}

bool CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_INITDIALOG: {
      // Centred after a completed initialisation that left the window where
      // the template put it; a throw skips this.
      RECT before, after;
      ::GetWindowRect(m_hWnd, &before);
      *result = OnInitDialog();
      ::GetWindowRect(m_hWnd, &after);
      if (!(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) && ::EqualRect(&before, &after)) CenterWindow();
      return true;
    }
    case WM_HELP: {
      // F1 without Shift, Ctrl or Alt: the help command to the main window.
      if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) {
        *result = TRUE;
        return true;
      }
      CWinApp* app = AfxGetApp();
      HWND main = app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd ? app->m_pMainWnd->m_hWnd : m_hWnd;
      ::SendMessageA(main, WM_COMMAND, ID_HELP, 0);
      *result = TRUE;
      return true;
    }
    default:
      break;
  }
  if (CWnd::OnWndMsg(message, wParam, lParam, result)) return true;
  // Also reached when the dialog's own handler called Default(). Code 0 lets menu commands and
  // button clicks through, while a notification such as EN_CHANGE ends here.
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) < 0xF000) {
    // A command no map of the dialog takes goes to the application.
    CWinApp* app = AfxGetApp();
    // The handler gets `app`, not `this`, because Call casts its target to the class that owns the
    // member.
    if (MessageHandler handler = app ? app->FindHandler(WM_COMMAND, LOWORD(wParam), 0) : nullptr) {
      *result = handler(app, wParam, lParam);
      return true;
    }
  }
  return false;
}

namespace {

// Dialog procedures give these results as their return value, all others
// through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
      return true;
    default:
      return false;
  }
}

LRESULT ReportSafely(CException* e, const MSG& msg) {
  // The report must not throw into the system either.
  try {
    CWinApp* app = AfxGetApp();
    if (app) return app->ProcessWndProcException(e, &msg);
  } catch (...) {
  }
  // Reached without an application object or when the report itself threw.
  return CWinApp::RuleFor(msg).result;
}

}  // namespace

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* dlg;
  if (message == WM_INITDIALOG) {
    dlg = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    // Set before dispatch, so that OnInitDialog can already reach its controls.
    dlg->m_hWnd = hwnd;
  } else {
    dlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is tied yet.
  if (!dlg) return FALSE;

  // The last message of the window: both directions of the tie are cut, and the application
  // forgets a main window that is gone.
  if (message == WM_NCDESTROY) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == dlg) app->m_pMainWnd = nullptr;
    dlg->m_hWnd = nullptr;
    ::SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    return FALSE;
  }

  LRESULT result = 0;
  bool handled;
  MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
  try {
    handled = dlg->OnWndMsg(message, wParam, lParam, &result);
  } catch (CException& e) {
    result = ReportSafely(&e, msg);
    handled = true;
  } catch (const std::bad_alloc&) {
    CMemoryException e;
    result = ReportSafely(&e, msg);
    handled = true;
  } catch (...) {
    CException e;  // no message of its own: the internal-error text
    result = ReportSafely(&e, msg);
    handled = true;
  }
  if (!handled) return FALSE;
  // A WM_CTLCOLORSTATIC brush, for one, is the return value itself; other results wait in
  // DWLP_MSGRESULT, and TRUE tells the system to take them from there.
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}
