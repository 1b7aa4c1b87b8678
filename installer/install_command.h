// The install command: what the dialog's install button does. The platform
// operations it needs go through InstallPlatform, so that the whole sequence
// also runs in host tests against real folders.
#pragma once

#include "installer/install_state.h"

// Platform operations of the install command, so the whole sequence runs in host tests.
class InstallPlatform {
 public:
  virtual ~InstallPlatform() = default;
  // CreateDirectoryA, one level; result ignored.
  virtual void CreateFolder(const char* path) = 0;
  // True when a symbolic link, junction or other reparse point is at `path`.
  // The default serves stand-ins on file systems without links.
  virtual bool IsLink(const char* /*path*/) { return false; }
  // SHGetSpecialFolderLocation + SHGetPathFromIDListA (+ CoTaskMemFree); false: none.
  virtual bool GetDesktopFolder(char (&path)[kMaxPath]) = 0;
  // The shortcut writer, with null arguments, description and working folder.
  virtual bool CreateShellLink(const char* linkPath, const char* targetPath) = 0;
  // 1 begin, -1 end.
  virtual void DoWaitCursor(int nCode) = 0;
  // Modal, owned by the dialog.
  virtual void MessageBox(const char* text, const char* caption, unsigned type) = 0;
};

// The install command over the run's state.
class InstallCommand : public InstallState {
 public:
  // Program step, data step, then the finishing message. A CFileException
  // leaves at the point of failure (what was written stays), after the wait
  // cursor has ended.
  void OnInstall(InstallPlatform& platform);
  // The install folder, the program archive's entries, the desktop shortcut.
  void InstallProgram(InstallPlatform& platform);
  // The shared data folder, its temp folder, the data archive's entries.
  void InstallData(InstallPlatform& platform);
};
