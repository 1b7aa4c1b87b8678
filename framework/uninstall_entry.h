// Where an install is registered for the system's list of programs, and the
// names both programs use for it: the installer writes the entry, the
// uninstaller started through it reads it and removes it last.
#pragma once

#include "framework/cstring.h"
#include "framework/kit.h"

namespace entry {

// The entries' key under HKEY_LOCAL_MACHINE; the product's own is named by
// its display name (a plain file name: it holds no "\").
inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kRootKeyName[] = "HKEY_LOCAL_MACHINE";
inline constexpr char kKeyName[] = ORV_KIT_DISPLAY_NAME;

// The uninstaller's file, beside the installer on the medium and copied
// into the install folder.
inline constexpr char kUninstallerFile[] = "uninstall.exe";

// The uninstaller's switches: /ENTRY="key name" names the entry it was
// started through; /S runs without a question or a message.
inline constexpr char kEntrySwitch[] = "ENTRY";
inline constexpr char kQuietSwitch[] = "S";

// The values of an entry.
inline constexpr char kDisplayName[] = "DisplayName";
inline constexpr char kDisplayVersion[] = "DisplayVersion";
inline constexpr char kPublisher[] = "Publisher";
inline constexpr char kInstallLocation[] = "InstallLocation";
inline constexpr char kUninstallString[] = "UninstallString";
inline constexpr char kQuietUninstallString[] = "QuietUninstallString";
inline constexpr char kDisplayIcon[] = "DisplayIcon";
inline constexpr char kEstimatedSize[] = "EstimatedSize";
inline constexpr char kNoModify[] = "NoModify";
inline constexpr char kNoRepair[] = "NoRepair";

// The product's key below HKEY_LOCAL_MACHINE, and the same with the root's
// name, as messages name it.
inline CString ProductKey() { return CString(kUninstallKey) + "\\" + kKeyName; }
inline CString ProductKeyForDisplay() { return CString(kRootKeyName) + "\\" + ProductKey(); }

// The uninstaller's command line as the entry holds it: the uninstaller in
// `installFolder`, the entry named, and with `quiet` the silent switch.
inline CString UninstallCommand(const CString& installFolder, bool quiet) {
  CString command = "\"" + installFolder + "\\" + kUninstallerFile + "\" /" + kEntrySwitch + "=\"" + kKeyName + "\"";
  if (quiet) command += CString(" /") + kQuietSwitch;
  return command;
}

}  // namespace entry
