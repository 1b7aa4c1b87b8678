// The product this kit was built for: its names as the kit build set them
// (generated kit_settings.h), the same values that it packed into the
// program archive's header. Code page 932 here, as every literal is.
#pragma once

#include "kit_settings.h"

namespace kit {

inline constexpr char kDisplayName[] = ORV_KIT_DISPLAY_NAME;
inline constexpr char kFolderName[] = ORV_KIT_FOLDER_NAME;
inline constexpr char kLaunchFile[] = ORV_KIT_LAUNCH_FILE;
// The shared data folder's name under the all-users profile; both programs
// use it, so that the uninstaller removes what the installer made.
inline constexpr char kDataFolderName[] = ORV_KIT_DATA_FOLDER_NAME;
// Folders at the root of C: that the uninstaller removes; null-terminated.
inline constexpr const char* kRootFolders[] = {ORV_KIT_ROOT_FOLDERS nullptr};
// Whether an install is registered in the system's list of programs.
inline constexpr bool kRegisters = ORV_KIT_REGISTER != 0;
// The uninstall entry's version and publisher; empty: the build gave none.
inline constexpr char kProductVersion[] = ORV_KIT_ENTRY_VERSION;
inline constexpr char kPublisher[] = ORV_KIT_ENTRY_PUBLISHER;
inline constexpr char kUninstallButtonText[] = ORV_KIT_DISPLAY_NAME "をアンインストール";

}  // namespace kit
