// What the POSIX side cannot ask a system for, set by the tests. Drive
// letters map to folders through framework/posix/path_map.
#pragma once

namespace rtposix {

// The path DesktopFolder() answers (a Windows path); empty by default.
void SetDesktopFolder(const char* path);

}  // namespace rtposix
