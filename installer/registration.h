// What the uninstall entry of an install holds, decided from the install's
// layout and the kit's settings alone, so that it is checked on any host.
// Writing it is the platform's (InstallPlatform::WriteRegistryKey).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/cstring.h"
#include "framework/kit.h"
#include "framework/registry.h"

namespace registration {

// The kit's own texts of the entry; an empty version or publisher is one
// the build did not set, and the entry then has no such value.
struct Product {
  const char* displayName;
  const char* version;
  const char* publisher;
};
inline constexpr Product kKitProduct = {kit::kDisplayName, kit::kProductVersion, kit::kPublisher};

// The install folder as the entry names it: the root and the folder name
// with one "\" between them, also after a drive's root ("D:\" gives
// "D:\Orvenna", where the install path keeps the doubled "\").
CString InstallLocation(const char* installRoot, const CString& folderName);

// The entry's values for an install in `installLocation` whose files hold
// `installedBytes` together: names, the uninstaller's two command lines,
// the icon of the launch file (left out when that is not one plain file
// name), the size in KiB rounded up, and no modify or repair buttons.
std::vector<registry::Value> EntryValues(const CString& installLocation, const CString& launchFile,
                                         std::int64_t installedBytes, const Product& product = kKitProduct);

}  // namespace registration
