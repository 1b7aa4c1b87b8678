#include "framework/win32/module_path.h"

#include <string>
#include <vector>

#include "framework/win32/wide_text.h"

namespace {

// The program's full path from the wide call, whole (up to the longest
// path the system has, the \\?\ form); empty if the call fails.
std::wstring WideModulePath() {
  std::vector<wchar_t> wide(32768);
  const DWORD n = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  return n == 0 || n >= wide.size() ? std::wstring() : std::wstring(wide.data(), n);
}

}  // namespace

bool IsExactAnsiForm(const wchar_t* wide, const char* ansi) {
  std::string bytes;
  return FromWide(wide, ::lstrlenW(wide), &bytes) && bytes == ansi;
}

bool GetOwnModulePath(char* path, unsigned size) {
  const DWORD n = ::GetModuleFileNameA(nullptr, path, size);
  path[size - 1] = '\0';  // XP leaves a cut-off path unterminated
  // A full buffer is a cut-off path (Vista and later also set
  // ERROR_INSUFFICIENT_BUFFER; XP does not).
  if (n == 0 || n >= size) return false;
  const std::wstring wide = WideModulePath();
  return !wide.empty() && IsExactAnsiForm(wide.c_str(), path);
}

std::string OwnModulePathForDisplay() {
  const std::wstring wide = WideModulePath();
  const int n = ::WideCharToMultiByte(FileCodePage(), 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (wide.empty() || n <= 1) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(FileCodePage(), 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(n - 1));
  return text;
}
