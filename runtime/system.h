// The run time's services to the program: the application-wide mouse
// pointer, the file-system object, environment variables, the desktop
// folder, file deletion and the report of an unhandled error. One side per
// platform (win32/system.cpp, posix/system.cpp), chosen by the build. Paths
// are code page 932 Windows paths, passed on as the program built them.
// Every failure raises RuntimeError.
#pragma once

#include "framework/cstring.h"
#include "runtime/error.h"

namespace rt {

// Pointer shapes the program uses.
enum MousePointerShape : int { vbDefault = 0, vbArrow = 1, vbHourglass = 11 };

namespace Screen {
// Sets the pointer shown over every window of the program; vbDefault gives
// each window its own pointer back.
void SetMousePointer(int shape);
int MousePointer();
// For a window asked which pointer to show: shows the program-wide one and
// gives true, or gives false when the window should show its own.
bool ShowPointer();
}  // namespace Screen

class FileSystemObject {
 public:
  FileSystemObject() = default;
  FileSystemObject(const FileSystemObject&) = delete;
  FileSystemObject& operator=(const FileSystemObject&) = delete;

  // True when a folder is at `path` (a trailing "\" makes no difference).
  bool FolderExists(const char* path) const;
  // Removes the folder with everything in it; `force` removes read-only
  // files and folders too. A symbolic link, junction or other reparse point
  // met on the way is removed itself and never entered: what it points to
  // stays; where the system cannot remove a link itself (Wine's Unix links),
  // the link is refused. A listed name is only ever one name in the folder
  // that listed it, whatever characters it holds; a tree is removed to the
  // system's longest path (32767 wide characters), not only MAX_PATH. A
  // file that has other names loses only this one: its bytes and its
  // read-only mark stay with the others. Stops at the first item that
  // cannot be removed (or is refused).
  void DeleteFolder(const char* path, bool force);
  // True only when a file (not a folder) is at `path`.
  bool FileExists(const char* path) const;
};

// The value of environment variable `name`, empty when it is not set.
CString Environ(const char* name);

// The current user's desktop folder without a trailing "\"; empty when the
// system cannot tell.
CString DesktopFolder();

// Deletes the file at `path` (a link: the link itself; refused where the
// system cannot remove the link itself).
void Kill(const char* path);

// Shows the report of `error` that nothing handled, then ends the program.
[[noreturn]] void ReportUnhandledError(const RuntimeError& error);
// The same report, the process then ending with `exitCode`.
[[noreturn]] void ReportUnhandledError(const RuntimeError& error, unsigned exitCode);

}  // namespace rt
