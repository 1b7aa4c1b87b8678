/*
 * Builds the uninstall entry as a list of typed values in memory, without touching the registry or
 * the disk. InstallLocation makes the folder text, and EntryValues puts that text into the
 * location, both uninstall commands and the icon path, so they agree on one folder.
 */
#include "installer/registration.h"

#include "archive/name_rule.h"
#include "framework/uninstall_entry.h"
#include "framework/win_path.h"

namespace registration {

namespace {

registry::Value Text(const char* name, const CString& text) {
  registry::Value v;
  v.name = name;
  v.type = registry::Value::Type::Text;
  v.text = text;
  return v;
}

registry::Value Number(const char* name, std::uint32_t number) {
  registry::Value v;
  v.name = name;
  v.type = registry::Value::Type::Number;
  v.number = number;
  return v;
}

}  // namespace

CString InstallLocation(const char* installRoot, const CString& folderName) {
  return winpath::WithoutTrailingSeparator(installRoot) + "\\" + folderName;
}

std::vector<registry::Value> EntryValues(const CString& installLocation, const CString& launchFile,
                                         std::int64_t installedBytes, const Product& product) {
  // A REG_DWORD of KiB holds 4 TiB; archives hold less than 2 GiB each.
  const std::int64_t kib = installedBytes <= 0 ? 0 : (installedBytes + 1023) / 1024;
  // Rounding up makes 1 byte 1 KiB and 1025 bytes 2; a size beyond 32 bits is held at the maximum
  // instead of wrapping to a small number.
  const std::uint32_t size = kib > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kib);
  std::vector<registry::Value> values;
  values.push_back(Text(entry::kDisplayName, product.displayName));
  // Looks at the first character, so version and publisher may be empty but not null.
  if (*product.version) values.push_back(Text(entry::kDisplayVersion, product.version));
  if (*product.publisher) values.push_back(Text(entry::kPublisher, product.publisher));
  values.push_back(Text(entry::kInstallLocation, installLocation));
  // The flag selects the command line: false for the ordinary one, true for the quiet one.
  values.push_back(Text(entry::kUninstallString, entry::UninstallCommand(installLocation, false)));
  values.push_back(Text(entry::kQuietUninstallString, entry::UninstallCommand(installLocation, true)));
  if (ads::IsPlainFileName(launchFile))
    values.push_back(Text(entry::kDisplayIcon, installLocation + "\\" + launchFile));
  values.push_back(Number(entry::kEstimatedSize, size));
  values.push_back(Number(entry::kNoModify, 1));
  values.push_back(Number(entry::kNoRepair, 1));
  return values;
}

}  // namespace registration
