// Loads DLLs by name the way a program or the shell does, after one of the
// start-up hardenings, then (but for `plain`) does what makes the programs
// load libraries later: a dialog, the folder chooser, the desktop folder,
// a shortcut written and saved.
//   dll_probe.exe plain|harden|fallback|dropcwd [name.dll...]
//   dll_probe.exe list   (the names the fallback loads, one a line)
// harden: HardenDllSearch; fallback: HardenDllSearchFallback alone (what
// runs where SetDefaultDllDirectories is missing); dropcwd: only the current
// folder taken out of the search (the fallback as it once was).
// Prints one line per DLL: its name and the path it was loaded from.
#include "framework/win32/win32.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "framework/win32/dll_search.h"

namespace {

INT_PTR CALLBACK EndAtOnce(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  if (msg == WM_COMMAND) ::EndDialog(dlg, 0);
  return msg == WM_INITDIALOG;
}

int CALLBACK CancelChooser(HWND chooser, UINT msg, LPARAM, LPARAM) {
  if (msg == BFFM_INITIALIZED) ::PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// A modal dialog from a template in memory, ended as soon as it is up.
void ShowDialog() {
  struct {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tpl = {};
  tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  tpl.t.cx = 100;
  tpl.t.cy = 50;
  ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), &tpl.t, nullptr, EndAtOnce, 0);
}

void ChooseFolder() {
  char name[MAX_PATH];
  BROWSEINFOA info = {};
  info.pszDisplayName = name;
  info.lpszTitle = "probe";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = CancelChooser;
  const ScopedItemList items(::SHBrowseForFolderA(&info));
}

// The desktop folder, and a shortcut to this program saved beside it.
void WriteShortcut(char (&desktop)[MAX_PATH]) {
  LPITEMIDLIST items = nullptr;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &items))) {
    const ScopedItemList held(items);
    ::SHGetPathFromIDListA(held.get(), desktop);
  }
  char self[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  WCHAR lnk[MAX_PATH + 8] = L"";
  ::MultiByteToWideChar(CP_ACP, 0, self, -1, lnk, MAX_PATH);
  lstrcatW(lnk, L".lnk");
  IShellLinkA* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
    return;
  link->SetPath(self);
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    std::printf("shortcut saved: %d\n", SUCCEEDED(file->Save(lnk, TRUE)) ? 1 : 0);
    file->Release();
  }
  link->Release();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* mode = argv[1];
  if (std::strcmp(mode, "list") == 0) {
    for (const char* const* name = kLateLoadedLibraries; *name; ++name) std::printf("%s\n", *name);
    return 0;
  }
  if (std::strcmp(mode, "harden") == 0) std::printf("system folder only: %d\n", HardenDllSearch() ? 1 : 0);
  if (std::strcmp(mode, "fallback") == 0) HardenDllSearchFallback();
  if (std::strcmp(mode, "dropcwd") == 0) ::SetDllDirectoryA("");
  for (int i = 2; i < argc; ++i) {
    HMODULE m = ::LoadLibraryA(argv[i]);
    char path[MAX_PATH] = "(not loaded)";
    if (m) ::GetModuleFileNameA(m, path, MAX_PATH);
    std::printf("%s %s\n", argv[i], path);
  }
  std::fflush(stdout);
  if (std::strcmp(mode, "plain") == 0) return 0;
  ::CoInitialize(nullptr);
  ShowDialog();
  ChooseFolder();
  char desktop[MAX_PATH] = "";
  WriteShortcut(desktop);
  ::CoUninitialize();
  std::printf("desktop %s\n", desktop);
  return 0;
}
