#include "uninstaller/uninstall_command.h"

#include "framework/kit.h"
#include "runtime/convert.h"
#include "runtime/system.h"
#include "uninstaller/module1.h"

// The names are the uninstaller's own, whatever root the installer was
// given: an installation elsewhere is not found.
void Command2_Click() {
  rt::Screen::SetMousePointer(rt::vbHourglass);
  {
    rt::FileSystemObject fso;
    auto removeIfThere = [&fso](const CString& folder) {
      if (fso.FolderExists(folder + "\\")) fso.DeleteFolder(folder, true);
    };
    removeIfThere(CString("C:\\Program Files\\") + kit::kFolderName);

    // Asked only now, after the install folder: a version text that is no
    // number stops the run here with the install folder already gone.
    CString version = Module1::GetOSVersion();
    CString profile = rt::Environ("ALLUSERSPROFILE");
    const CString dataFolder =
        profile + (rt::TextToDouble(version) == 6 ? "\\" : "\\Application Data\\") + kit::kDataFolderName;
    removeIfThere(dataFolder);
    for (const char* const* folder = kit::kRootFolders; *folder; ++folder) removeIfThere(CString("C:\\") + *folder);

    CString desktop = rt::DesktopFolder();
    CString shortcut = desktop + "\\" + kit::kDisplayName + ".lnk";
    if (fso.FileExists(shortcut)) rt::Kill(shortcut);
  }
  rt::Screen::SetMousePointer(rt::vbDefault);
}
