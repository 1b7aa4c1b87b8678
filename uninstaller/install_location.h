// Whether an entry's InstallLocation names a folder the uninstaller may
// remove with everything in it. The value is input that anyone with write
// access to the registry, or a broken installer, may have set; the check is
// pure text, so that every row runs on the host.
#pragma once

#include <vector>

#include "framework/cstring.h"

namespace location {

enum class Verdict {
  Ok,
  NotAbsolute,    // not "X:\..." (relative, drive-relative, "/" as separator)
  Network,        // "\\server\share", "\\?\", "\\.\": not a plain local folder
  BadName,        // an empty, "." or ".." component; a character no file name has
  NotText,        // a broken double-byte character
  DriveRoot,      // the top of a drive
  OtherName,      // the last component is not the product's install folder name
  SystemFolder,   // a folder the system needs, or one that holds it
};

// `path` against the rules; `folderName` is the build's install folder name,
// `systemFolders` the folders never removed (Windows, Program Files, the
// profiles), each absolute. On SystemFolder, `*which` is the one it hit.
Verdict Check(const char* path, const char* folderName, const std::vector<CString>& systemFolders,
              CString* which = nullptr);

// Whether two code page 932 names are one to the file system: letters
// compared without case, the full-width, Greek and Cyrillic ones too.
bool SameName(const char* a, const char* b);

// The reason, for a message.
const char* Reason(Verdict v);

}  // namespace location
