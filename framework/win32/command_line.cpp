#include "framework/win32/command_line.h"

#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"

#include <shellapi.h>

namespace {

// `wide` in the file functions' code page; *exact false when a character
// had no form of its own there (the default character stands in for it).
std::string Narrow(const wchar_t* wide, DWORD flags, bool* exact) {
  BOOL usedDefault = FALSE;
  BOOL* used = exact ? &usedDefault : nullptr;
  const int n = ::WideCharToMultiByte(FileCodePage(), flags, wide, -1, nullptr, 0, nullptr, used);
  if (n <= 0) {
    if (exact) *exact = false;
    return std::string();
  }
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(FileCodePage(), flags, wide, -1, &text[0], n, nullptr, used);
  text.resize(static_cast<std::size_t>(n) - 1);
  if (exact) *exact = !usedDefault;
  return text;
}

}  // namespace

Arguments CommandLineArguments() {
  Arguments args;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) {
    bool exact = true;
    const std::string text = Narrow(argv[i], WC_NO_BEST_FIT_CHARS, &exact);
    args.push_back({CString(text), exact});
  }
  ::LocalFree(argv);
  return args;
}

std::string CommandLineForDisplay() { return Narrow(::GetCommandLineW(), WC_NO_BEST_FIT_CHARS, nullptr); }
