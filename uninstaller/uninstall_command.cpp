#include "uninstaller/uninstall_command.h"

#include <vector>

#include "framework/kit.h"
#include "framework/registry.h"
#include "framework/uninstall_entry.h"
#include "runtime/convert.h"
#include "runtime/system.h"
#include "uninstaller/module1.h"

// The names are the uninstaller's own, whatever root the installer was
// given: an installation elsewhere is not found.
void Command2_Click() {
  rt::Screen::SetMousePointer(rt::vbHourglass);
  RemoveTargets(CString("C:\\Program Files\\") + kit::kFolderName, nullptr);
  rt::Screen::SetMousePointer(rt::vbDefault);
  RemoveEntryWithoutFiles();
}

void RemoveTargets(const CString& installFolder, CString* current,
                   const std::function<void(const CString&)>& removed) {
  rt::FileSystemObject fso;
  auto removeIfThere = [&](const CString& folder) {
    if (current) *current = folder;
    if (!fso.FolderExists(folder + "\\")) return;
    fso.DeleteFolder(folder, true);
    if (removed) removed(folder);
  };
  removeIfThere(installFolder);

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
  if (current) *current = shortcut;
  if (!fso.FileExists(shortcut)) return;
  rt::Kill(shortcut);
  if (removed) removed(shortcut);
}

void RemoveEntryWithoutFiles() {
  if constexpr (!kit::kRegisters) return;
  std::vector<registry::Value> values;
  const CString key = entry::ProductKey();
  if (registry::ReadKey(key, &values) != 0) return;
  const registry::Value* location = registry::Find(values, entry::kInstallLocation);
  // An entry that names no folder is not ours to judge.
  if (!location || location->type != registry::Value::Type::Text || location->text.IsEmpty()) return;
  if (rt::FileSystemObject().FolderExists(location->text + "\\")) return;
  registry::DeleteKey(key);
}
