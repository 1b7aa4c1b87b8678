// The install command: what the dialog's install button does. The platform
// operations it needs go through InstallPlatform, so that the whole sequence
// also runs in host tests against real folders.
#pragma once

#include <memory>
#include <vector>

#include "framework/registry.h"
#include "installer/install_state.h"

// A destination folder held open for one step of the install. Where the
// platform can, the hold keeps the folder from being renamed, removed or
// replaced by a link while entries are written into it; closed when
// destroyed.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
  // Asked before each entry: whether the folder's path still names the held
  // folder (where the hold itself cannot keep the path from changing).
  virtual bool StillNamed() { return true; }
};

// Platform operations of the install command, so the whole sequence runs in host tests.
class InstallPlatform {
 public:
  virtual ~InstallPlatform() = default;
  // CreateDirectoryA, one level; result ignored.
  virtual void CreateFolder(const char* path) = 0;
  // Opens the folder at `path` and holds it for the step, checked by that
  // handle: a folder, not a link, junction or other reparse point; with a
  // `longName`, one whose own (long) name is that name as Windows compares
  // names, not another folder's short alias; with `secure`, one that the
  // administrators, the system or the installing user own, then made the
  // administrators' (owner and a protected access list) where the system
  // has access rights. Null when a check fails or the folder cannot be
  // held; then *absent says whether nothing is at `path` at all. The
  // default serves stand-ins on file systems without links.
  virtual std::unique_ptr<FolderHold> HoldFolder(const char* /*path*/, const char* /*longName*/, bool /*secure*/,
                                                 bool* absent) {
    *absent = false;
    return std::make_unique<FolderHold>();
  }
  // SHGetSpecialFolderLocation + SHGetPathFromIDListA (+ CoTaskMemFree); false: none.
  virtual bool GetDesktopFolder(char (&path)[kMaxPath]) = 0;
  // The shortcut writer, with null arguments, description and working folder.
  virtual bool CreateShellLink(const char* linkPath, const char* targetPath) = 0;
  // 1 begin, -1 end.
  virtual void DoWaitCursor(int nCode) = 0;
  // Modal, owned by the dialog.
  virtual void MessageBox(const char* text, const char* caption, unsigned type) = 0;
  // registry::WriteKey under HKEY_LOCAL_MACHINE: `subkey` then holds exactly
  // `values`. 0 or the Windows error code.
  virtual long WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) = 0;
};

// The install command over the run's state.
class InstallCommand : public InstallState {
 public:
  // Program step, data step, registration (when m_bRegister), then the
  // finishing message. A CFileException
  // leaves at the point of failure (what was written stays), after the wait
  // cursor has ended. After a failed start, the start's error again.
  void OnInstall(InstallPlatform& platform);
  // The install folder, the program archive's entries, the desktop shortcut.
  void InstallProgram(InstallPlatform& platform);
  // The shared data folder, its temp folder, the data archive's entries.
  void InstallData(InstallPlatform& platform);
  // The uninstaller from beside the installer into the install folder,
  // then the uninstall entry naming them. A registry write that fails is a
  // CFileException with its cause, naming the key.
  void Register(InstallPlatform& platform);
};
