// The run time over Win32.
#include "runtime/system.h"

#include <shlobj.h>

#include <string>
#include <vector>

#include "framework/cp932.h"
#include "framework/error_report.h"
#include "framework/win32/win32.h"

namespace rt {
namespace {

int g_pointer = vbDefault;

[[noreturn]] void Raise(FileOp op, DWORD code) { throw RuntimeError(ErrorNumberFor(op, code)); }
[[noreturn]] void RaiseLast(FileOp op) { Raise(op, ::GetLastError()); }

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Removes a link itself: a folder link with RemoveDirectoryA, a file link
// with DeleteFileA; on Windows neither touches what the link points to.
// First the link is opened as a reparse point: where the system opens the
// target instead (Wine does), the removal would reach the target, so the
// link is refused and both stay. Returns 0 or the Windows error.
DWORD RemoveLink(const std::string& path, DWORD attributes) {
  ScopedFileHandle link(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
  if (!link.valid()) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(link.get(), &info)) return ::GetLastError();
  link.reset();
  if (!IsLink(info.dwFileAttributes)) return ERROR_ACCESS_DENIED;
  BOOL ok = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str());
  return ok ? 0 : ::GetLastError();
}

bool ClearReadOnly(const std::string& path, DWORD attributes) {
  return ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

struct Entry {
  std::string name;
  DWORD attributes;
};

// Removes what is inside the folder `path`, which is not a link. The
// folder stays open without delete sharing while its entries are listed and
// removed, so it cannot be swapped for a link meanwhile; the open handle is
// also asked once more whether the folder is a reparse point. Returns 0 or
// the Windows error.
DWORD RemoveContents(const std::string& path, bool force);

// Removes a file, a link or a folder with all it holds; 0 or the Windows
// error.
DWORD RemoveItem(const std::string& path, DWORD attributes, bool force) {
  if (IsLink(attributes)) return RemoveLink(path, attributes);
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    if (!force) return ERROR_ACCESS_DENIED;
    if (!ClearReadOnly(path, attributes)) return ::GetLastError();
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ::DeleteFileA(path.c_str()) ? 0 : ::GetLastError();
  if (DWORD r = RemoveContents(path, force)) return r;
  return ::RemoveDirectoryA(path.c_str()) ? 0 : ::GetLastError();
}

DWORD RemoveContents(const std::string& path, bool force) {
  ScopedFileHandle folder(::CreateFileA(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.valid()) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(folder.get(), &info)) return ::GetLastError();
  if (IsLink(info.dwFileAttributes) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return ERROR_ACCESS_DENIED;  // swapped since it was listed: leave it

  std::vector<Entry> entries;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD e = ::GetLastError();
    return e == ERROR_FILE_NOT_FOUND ? 0 : e;
  }
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") entries.push_back({name, data.dwFileAttributes});
  } while (::FindNextFileA(find, &data));
  DWORD e = ::GetLastError();
  ::FindClose(find);
  if (e != ERROR_NO_MORE_FILES) return e;

  for (const Entry& entry : entries)
    if (DWORD r = RemoveItem(path + "\\" + entry.name, entry.attributes, force)) return r;
  return 0;
}

DWORD Attributes(const char* path) { return path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES; }

}  // namespace

namespace Screen {
namespace {
// The default shows the arrow: each window sets its own on the next move.
void Show(int shape) { ::SetCursor(::LoadCursorA(nullptr, shape == vbHourglass ? IDC_WAIT : IDC_ARROW)); }
}  // namespace
void SetMousePointer(int shape) {
  g_pointer = shape;
  Show(shape);
}
int MousePointer() { return g_pointer; }
bool ShowPointer() {
  if (g_pointer == vbDefault) return false;
  Show(g_pointer);
  return true;
}
}  // namespace Screen

bool FileSystemObject::FolderExists(const char* path) const {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystemObject::FileExists(const char* path) const {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void FileSystemObject::DeleteFolder(const char* path, bool force) {
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) RaiseLast(FileOp::DeleteFolder);
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) Raise(FileOp::DeleteFolder, ERROR_PATH_NOT_FOUND);
  if (DWORD r = RemoveItem(path, a, force)) Raise(FileOp::DeleteFolder, r);
}

CString Environ(const char* name) {
  std::vector<char> buffer(256);
  for (;;) {
    DWORD n = ::GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return CString();
    if (n < buffer.size()) return CString(buffer.data(), static_cast<int>(n));
    buffer.resize(n);
  }
}

CString DesktopFolder() {
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &pidl)) || !pidl)
    return CString();
  char path[MAX_PATH] = "";
  BOOL ok = ::SHGetPathFromIDListA(pidl, path);
  ::CoTaskMemFree(pidl);
  if (!ok) return CString();
  // Only a real separator is dropped, never the trail byte of a character.
  char* lastSeparator = nullptr;
  for (char* p = path; *p; p += cp932::CharLength(p))
    lastSeparator = cp932::CharLength(p) == 1 && *p == '\\' ? p : nullptr;
  if (lastSeparator) *lastSeparator = '\0';
  return CString(path);
}

void Kill(const char* path) {
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) RaiseLast(FileOp::KillFile);
  if (a & FILE_ATTRIBUTE_DIRECTORY) Raise(FileOp::KillFile, ERROR_FILE_NOT_FOUND);  // files only
  if (!::DeleteFileA(path)) RaiseLast(FileOp::KillFile);
}

void ReportUnhandledError(const RuntimeError& error) {
  char module[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  // The program's name: the file name without folder and extension.
  const CString title = AppNameFromModulePath(module);
  CString text = ErrorReportText(error);
  ::MessageBoxA(::GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
  ::ExitProcess(static_cast<UINT>(error.Number()));
}

}  // namespace rt
