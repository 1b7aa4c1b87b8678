// How Windows paths reach the POSIX file system in host builds: a drive
// letter maps to a folder the caller sets, "\" becomes "/", scanning by code
// page 932 characters so that a trail byte 0x5C stays part of its character.
#pragma once

#include <string>

namespace pathmap {

// Maps drive `letter` (any case) to the POSIX folder `root`; an empty root
// removes the mapping.
void SetDriveRoot(char letter, const std::string& root);
// The drive that a path beginning with a separator refers to (as Windows
// takes it from the current folder). 0: such paths are POSIX absolute paths.
void SetCurrentDrive(char letter);
void ClearDrives();

// The POSIX path for `path`; false when it names a drive with no mapping or
// a UNC share (nothing to map it to).
bool ToPosix(const char* path, std::string* out);

// Windows tells "path not found" (a folder on the way is missing) from "file
// not found"; POSIX says ENOENT for both. For a POSIX path that was not
// found: ENOTDIR when its parent is no folder, else ENOENT.
int NotFoundErrno(const std::string& path);

}  // namespace pathmap
