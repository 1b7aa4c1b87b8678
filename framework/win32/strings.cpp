/*
 * Reads the running program's own string table; a missing id gives an empty CString.
 */
#include "framework/exception.h"
#include "framework/win32/win32.h"

CString LoadFrameworkString(unsigned id) {
  char text[512];
  int n = ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return n > 0 ? CString(text, n) : CString();
}
