#include "framework/win32/module_path.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/win32/win32.h"

bool IsExactAnsiForm(const wchar_t* wide, const char* ansi) {
  const UINT codePage = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, -1, &bytes[0], n, nullptr, &usedDefault) != n ||
      usedDefault)
    return false;
  return std::strcmp(bytes.c_str(), ansi) == 0;
}

bool GetOwnModulePath(char* path, unsigned size) {
  const DWORD n = ::GetModuleFileNameA(nullptr, path, size);
  path[size - 1] = '\0';  // XP leaves a cut-off path unterminated
  // A full buffer is a cut-off path (Vista and later also set
  // ERROR_INSUFFICIENT_BUFFER; XP does not).
  if (n == 0 || n >= size) return false;
  // The longest path the system has (\\?\ form), so the wide path is whole.
  std::vector<wchar_t> wide(32768);
  const DWORD w = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (w == 0 || w >= wide.size()) return false;
  return IsExactAnsiForm(wide.data(), path);
}

std::string OwnModulePathForDisplay() {
  std::vector<wchar_t> wide(32768);
  const DWORD w = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (w == 0 || w >= wide.size()) return std::string();
  const UINT codePage = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int n = ::WideCharToMultiByte(codePage, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), -1, &text[0], n, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(n - 1));
  return text;
}
