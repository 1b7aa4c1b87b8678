#include "framework/win32/dll_search.h"

#include "framework/win32/win32.h"

namespace {

// The function `name` of `module` as type Fn (through void*: FARPROC has no
// parameters of its own).
template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

bool HardenDllSearch() {
  // kernel32 is always mapped; looking the functions up keeps them out of
  // the import table, so the programs still load where they are missing.
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (!kernel) return false;
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryAFn = BOOL(WINAPI*)(LPCSTR);
  auto setDefault = Lookup<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  auto setDllDirectory = Lookup<SetDllDirectoryAFn>(kernel, "SetDllDirectoryA");
  if (setDllDirectory) setDllDirectory("");
  return false;
}
