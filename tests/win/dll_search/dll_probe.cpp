// Loads DLLs by name the way a program or the shell does, with or without
// the start-up hardening first, then does the shell work the installer does
// (the desktop folder, a shell link object):
//   dll_probe.exe harden|plain name.dll...
// Prints one line per DLL: its name and the path it was loaded from.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "framework/win32/dll_search.h"
#include "framework/win32/win32.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "harden") == 0) std::printf("system folder only: %d\n", HardenDllSearch() ? 1 : 0);
  for (int i = 2; i < argc; ++i) {
    HMODULE m = ::LoadLibraryA(argv[i]);
    char path[MAX_PATH] = "(not loaded)";
    if (m) ::GetModuleFileNameA(m, path, MAX_PATH);
    std::printf("%s %s\n", argv[i], path);
  }
  ::CoInitialize(nullptr);
  LPITEMIDLIST items = nullptr;
  char desktop[MAX_PATH] = "";
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &items))) {
    ::SHGetPathFromIDListA(items, desktop);
    ::CoTaskMemFree(items);
  }
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))))
    link->Release();
  ::CoUninitialize();
  std::printf("desktop %s\n", desktop);
  return 0;
}
