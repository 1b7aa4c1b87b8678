// The install command's platform on Windows: folders, the desktop, the
// shortcut writer, the application's wait cursor and the dialog's boxes.
#pragma once

#include "framework/win32/rights.h"
#include "installer/install_command.h"

class CWnd;

class Win32InstallPlatform : public InstallPlatform {
 public:
  explicit Win32InstallPlatform(const CWnd& owner) : owner_(&owner) {}
  // Without a window: no cursor, no box (a silent run, whose messages the
  // log holds).
  Win32InstallPlatform() : owner_(nullptr) {}
  void CreateFolder(const char* path) override;
  std::unique_ptr<FolderHold> HoldFolder(const char* path, const char* longName, bool secure, bool* absent) override;
  bool GetDesktopFolder(char (&path)[kMaxPath]) override;
  bool CreateShellLink(const char* linkPath, const char* targetPath) override;
  void DoWaitCursor(int nCode) override;
  void MessageBox(const char* text, const char* caption, unsigned type) override;
  long WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) override;

 private:
  const CWnd* owner_;
};

// The run's start from this machine's facts: the installer's own path (a
// cut-off or look-alike one reads no archive), the Windows major version
// and the all-users profile, then InstallState::Start (which throws its
// error, kept in m_startError).
void StartOnThisMachine(InstallState& state);

