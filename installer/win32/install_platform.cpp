#include "installer/win32/install_platform.h"

#include "framework/win32/app.h"
#include "framework/win32/win32.h"
#include "installer/shell_link.h"

#include <shlobj.h>

void Win32InstallPlatform::CreateFolder(const char* path) { ::CreateDirectoryA(path, nullptr); }

bool Win32InstallPlatform::IsLink(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Win32InstallPlatform::GetDesktopFolder(char (&path)[kMaxPath]) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &items))) return false;
  const bool found = ::SHGetPathFromIDListA(items, path) != FALSE;
  ::CoTaskMemFree(items);
  return found;
}

bool Win32InstallPlatform::CreateShellLink(const char* linkPath, const char* targetPath) {
  return ::CreateShellLink(linkPath, targetPath, nullptr, nullptr, nullptr);
}

void Win32InstallPlatform::DoWaitCursor(int nCode) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(nCode);
}

void Win32InstallPlatform::MessageBox(const char* text, const char* caption, unsigned type) {
  owner_.MessageBox(text, caption, type);
}
