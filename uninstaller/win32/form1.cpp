/*
 * Shows a fixed-size window with one button and runs the uninstall command when it is clicked.
 * Create registers the class and makes the window; from then on WindowProc finds the object
 * through a pointer kept in the window's user data and hands messages to OnMessage. That pointer
 * is raw, so the object must outlive its window. The command runs inside the click's own message,
 * and a run that returns normally sets the flag WinMain turns into the exit code.
 */
#include "uninstaller/win32/form1.h"

#include <new>

#include "framework/exit_code.h"
#include "framework/kit.h"
#include "runtime/system.h"
#include "uninstaller/exit_status.h"
#include "uninstaller/uninstall_command.h"
#include "framework/win32/rights.h"

namespace {

const char kClassName[] = "OrvennaUninstallForm";
const char kCaption[] = "アンインストール";
// Passed as the child's menu handle and returned in the low word of WM_COMMAND's wParam.
constexpr int kCommand2Id = 1;
constexpr int kIconId = 1;

// The form's layout, in twips (1440 to the inch; 15 to a pixel at 96 dpi).
constexpr int kClientWidth = 4170, kClientHeight = 1020;
constexpr int kCommand2Left = 360, kCommand2Top = 240, kCommand2Width = 3375, kCommand2Height = 495;

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// MulDiv rounds to the nearest pixel: 4170 twips give 278 at 96 dpi, and 347.5 becomes 348 at 120
// dpi.
int Pixels(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

}  // namespace

bool Form1::Create(HINSTANCE instance, int showCommand) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconId), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconId), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!::RegisterClassExA(&wc)) return false;

  // Read before the window is made, because OnCreate runs inside CreateWindowExA and scales the
  // button with these values.
  HDC screen = ::GetDC(nullptr);
  m_nDpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
  m_nDpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);

  // The rectangle starts as the client area and grows by the frame, so left and top turn negative
  // and the size is a difference.
  RECT frame = {0, 0, Pixels(kClientWidth, m_nDpiX), Pixels(kClientHeight, m_nDpiY)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HWND hwnd = ::CreateWindowExA(0, kClassName, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                instance, this);
  if (!hwnd) return false;
  ::ShowWindow(hwnd, showCommand);
  ::UpdateWindow(hwnd);
  ::SetFocus(m_hCommand2);
  return true;
}

LRESULT CALLBACK Form1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Form1* form = reinterpret_cast<Form1*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // Needed at once: OnMessage passes m_hWnd to DefWindowProcA, for this very message too.
    form->m_hWnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  // Messages such as WM_GETMINMAXINFO can come before WM_NCCREATE, when no object is attached yet.
  if (!form) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return form->OnMessage(message, wParam, lParam);
}

LRESULT Form1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SETFOCUS:
      // The button is the only control: it keeps the focus, so Space presses it.
      if (m_hCommand2) ::SetFocus(m_hCommand2);
      return 0;
    case WM_COMMAND:
      OnCommand(wParam);
      return 0;
    case WM_SETCURSOR:
      // TRUE stops DefWindowProcA from setting the class arrow over the hourglass of a running
      // command.
      if (rt::Screen::ShowPointer()) return TRUE;
      break;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void Form1::OnCreate() {
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_hCommand2 = ::CreateWindowExA(
      0, "BUTTON", kit::kUninstallButtonText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
      Pixels(kCommand2Left, m_nDpiX), Pixels(kCommand2Top, m_nDpiY), Pixels(kCommand2Width, m_nDpiX),
      Pixels(kCommand2Height, m_nDpiY), m_hWnd, reinterpret_cast<HMENU>(kCommand2Id),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(m_hWnd, GWLP_HINSTANCE)), nullptr);
  if (m_hCommand2) ::SendMessageA(m_hCommand2, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Form1::OnCommand(WPARAM wParam) {
  if (LOWORD(wParam) == kCommand2Id && HIWORD(wParam) == BN_CLICKED) {
    RunEvent(Command2_Click);
    // Set after the run, since an error's report ends the program inside RunEvent and never gets
    // here.
    m_bRan = true;
  }
}

void Form1::RunEvent(void (*procedure)()) {
  try {
    procedure();
  } catch (const rt::RuntimeError& e) {
    rt::ReportUnhandledError(e, static_cast<unsigned>(registered::ExitCodeForError(e.Number(), IsAdministrator())));
  } catch (const std::bad_alloc&) {
    rt::ReportUnhandledError(rt::RuntimeError(rt::errOutOfMemory), exitcode::kFailed);
  } catch (...) {
    rt::ReportUnhandledError(rt::RuntimeError(rt::errInternal), exitcode::kFailed);
  }
}
