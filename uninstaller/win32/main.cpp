// uninstall.exe: shows Form1 and runs its messages until it is closed. The
// command line is not read.
#include "framework/win32/dll_search.h"
#include "framework/win32/win32.h"
#include "uninstaller/win32/form1.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  HardenDllSearch();  // before anything can load a library from beside the exe
  Form1 form;
  if (!form.Create(instance, showCommand)) return 1;
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
