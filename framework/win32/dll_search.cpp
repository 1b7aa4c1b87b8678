#include "framework/win32/dll_search.h"

#include <string>

#include "framework/win32/win32.h"

// Loaded by name after the entry: none is on Windows' known-DLL list, so the
// loader looks beside the exe first. Measured under Wine 8 with +loaddll
// over every path of both programs (the dialog, the About box, the folder
// chooser, an install with its shortcut, the help key, the uninstaller's
// button), the same for winxp, win7 and win10:
//   uxtheme   user32, as the first window is made (both programs)
//   comctl32  shell32's folder chooser (its tree)
// Wine's user32 maps version.dll before the entry, and Wine's display
// driver (winex11.drv) comes by full path from Wine's own folder; Windows
// does neither. What Windows' shell and loader are known to load by name on
// these paths and Wine does not (not measurable here):
//   version   the shell's file information, apphelp
//   dwmapi    uxtheme and user32 from Vista on
//   propsys   shell32 from Vista on (property store of the shortcut)
//   cryptbase advapi32 on Windows 7 (random numbers for COM)
//   profapi, userenv   the shell's folder look-up (the desktop)
//   linkinfo, ntshrui, cscapi, srvcli   the shortcut's save (link info,
//                                       shares, offline files)
// A name that the system lacks (dwmapi on XP) just does not load.
const char* const kLateLoadedLibraries[] = {
    "uxtheme.dll",  "comctl32.dll", "version.dll", "dwmapi.dll",  "propsys.dll",  "cryptbase.dll", "profapi.dll",
    "userenv.dll",  "linkinfo.dll", "ntshrui.dll", "cscapi.dll",  "srvcli.dll",   nullptr,
};

void HardenDllSearchFallback() {
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  using SetDllDirectoryAFn = BOOL(WINAPI*)(LPCSTR);
  // Missing before XP SP1; the loads below still hold there.
  if (auto setDllDirectory = Lookup<SetDllDirectoryAFn>(kernel, "SetDllDirectoryA"))
    setDllDirectory("");

  wchar_t system[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  // A library missing on this system fails quietly, with no box.
  const UINT errorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (const char* const* name = kLateLoadedLibraries; *name; ++name) {
    std::wstring path(system, n);
    path += L'\\';
    for (const char* c = *name; *c; ++c) path += static_cast<wchar_t>(*c);
    // The altered search looks for the library's own imports in its folder
    // (the system folder) first, not beside the exe. Kept loaded for the
    // program's life.
    ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  ::SetErrorMode(errorMode);
}

bool HardenDllSearch() {
  // kernel32 is always mapped; looking the function up keeps it out of the
  // import table, so the programs still load where it is missing.
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = Lookup<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  HardenDllSearchFallback();
  return false;
}
