/*
 * Converts the process's wide command line to code page text, split into arguments or whole for
 * display; both go through FromWide.
 */
#include "framework/win32/command_line.h"

#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"

#include <shellapi.h>

Arguments CommandLineArguments() {
  Arguments args;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return args;
  // Index 0 is the program's own path, so the arguments start at 1.
  for (int i = 1; i < count; ++i) {
    std::string text;
    const bool exact = FromWide(argv[i], ::lstrlenW(argv[i]), &text);
    args.push_back({CString(text), exact});
  }
  ::LocalFree(argv);
  return args;
}

std::string CommandLineForDisplay() {
  const wchar_t* line = ::GetCommandLineW();
  std::string text;
  FromWide(line, ::lstrlenW(line), &text);
  return text;
}
