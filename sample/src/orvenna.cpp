// The sample product's main program: one window titled "Orvenna", so that
// an installed kit can be seen to start what its shortcut points to.
#include <windows.h>

namespace {

// Opens one window with a centred greeting and runs until it is closed: WinMain registers the
// class, creates the window and pumps messages, while WindowProc makes the label, keeps it as
// large as the window and ends the loop.
const char kClassName[] = "OrvennaSampleWindow";
const char kTitle[] = "Orvenna";
const char kGreeting[] = "Orvenna サンプル製品が起動しました。";

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // Created 0 by 0 because the client area's size is not known yet; a later WM_SIZE stretches
      // the label over the whole window.
      CreateWindowA("STATIC", kGreeting, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, 0, 0, hwnd,
                    nullptr, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance, nullptr);
      return 0;
    case WM_SIZE:
      if (HWND label = GetWindow(hwnd, GW_CHILD)) MoveWindow(label, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowA(kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 240,
                            nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error, so the comparison ends the loop on both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
