// The install command's platform on Windows: folders, the desktop, the
// shortcut writer, the application's wait cursor and the dialog's boxes.
#pragma once

#include "installer/install_command.h"

class CWnd;

class Win32InstallPlatform : public InstallPlatform {
 public:
  explicit Win32InstallPlatform(const CWnd& owner) : owner_(owner) {}
  void CreateFolder(const char* path) override;
  std::unique_ptr<FolderHold> HoldFolder(const char* path, const char* longName, bool secure, bool* absent) override;
  bool GetDesktopFolder(char (&path)[kMaxPath]) override;
  bool CreateShellLink(const char* linkPath, const char* targetPath) override;
  void DoWaitCursor(int nCode) override;
  void MessageBox(const char* text, const char* caption, unsigned type) override;
  long WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) override;

 private:
  const CWnd& owner_;
};
