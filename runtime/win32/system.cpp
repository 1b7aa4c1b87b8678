// The run time over Win32.
#include "runtime/system.h"

#include "framework/win32/win32.h"

#include <shlobj.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "framework/win32/wide_text.h"
#include "framework/win_path.h"

namespace rt {
namespace {

int g_pointer = vbDefault;

[[noreturn]] void Raise(FileOp op, DWORD code) { throw RuntimeError(ErrorNumberFor(op, code)); }
[[noreturn]] void RaiseLast(FileOp op) { Raise(op, ::GetLastError()); }

// Paths. The program's paths are code page 932 text; everything that lists,
// opens or removes works on their wide form. The A functions would give a
// name without a code page 932 form in a best-fit form ("¥" as "\", others
// as "?"), and a path that holds it names another file, or none.

// The wide, full form of `path` with the "\\?\" prefix, so that no length
// limit and no further rewriting of names applies past this point. Made full
// first, as the A functions would have read it: a relative or drive-relative
// path (an unset ALLUSERSPROFILE gives "\Orvenna D") is relative to the
// current folder or drive, "." and ".." are resolved. 0 or the Windows error.
DWORD WidePath(const char* path, std::wstring* out) {
  // In the code page the A functions read paths in: 932 on the systems the
  // program is for, and the one the environment and the shell gave parts in.
  std::wstring wide;
  if (!ToWide(path, &wide)) return ERROR_INVALID_NAME;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD m = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (m == 0) return ::GetLastError();
    if (m < full.size()) {
      full.resize(m);
      break;
    }
    full.assign(m, L'\0');
  }
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
    *out = full;
  else if (full.compare(0, 2, L"\\\\") == 0)
    *out = L"\\\\?\\UNC\\" + full.substr(2);
  else
    *out = L"\\\\?\\" + full;
  return 0;
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

// `folder` and one name in it.
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// Calls by handle that Windows XP has only in ntdll (and newer systems also
// in kernel32): looked up at run time, so that the programs keep loading on
// every system the kit supports.
struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using NtFileInformationFn = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
using NtQueryDirectoryFileFn = LONG(WINAPI*)(HANDLE, HANDLE, void*, void*, IoStatus*, void*, ULONG, int, BOOLEAN,
                                             void*, BOOLEAN);
using NtStatusToErrorFn = ULONG(WINAPI*)(LONG);
using SetFileInformationByHandleFn = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);

// Information classes: kernel32's FILE_INFO_BY_HANDLE_CLASS and ntdll's
// FILE_INFORMATION_CLASS number them differently.
struct InfoClass {
  int kernel32, ntdll;
};
const InfoClass kBasicInfo = {0, 4};
const InfoClass kDispositionInfo = {4, 13};
const int kNtFileDirectoryInformation = 1;
const int kNtFileNameInformation = 9;
const LONG kStatusBufferOverflow = static_cast<LONG>(0x80000005);
const LONG kStatusNoMoreFiles = static_cast<LONG>(0x80000006);
const LONG kStatusNoSuchFile = static_cast<LONG>(0xC000000F);

struct ByHandleCalls {
  SetFileInformationByHandleFn setByHandle;
  NtFileInformationFn query, set;
  NtQueryDirectoryFileFn list;
  NtStatusToErrorFn toError;

  ByHandleCalls() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    HMODULE nt = ::GetModuleHandleW(L"ntdll.dll");
    setByHandle = Lookup<SetFileInformationByHandleFn>(kernel, "SetFileInformationByHandle");
    query = Lookup<NtFileInformationFn>(nt, "NtQueryInformationFile");
    set = Lookup<NtFileInformationFn>(nt, "NtSetInformationFile");
    list = Lookup<NtQueryDirectoryFileFn>(nt, "NtQueryDirectoryFile");
    toError = Lookup<NtStatusToErrorFn>(nt, "RtlNtStatusToDosError");
  }
  DWORD Error(LONG status) const { return toError ? toError(status) : ERROR_ACCESS_DENIED; }
};

const ByHandleCalls& Calls() {
  static const ByHandleCalls calls;
  return calls;
}

DWORD SetInformation(HANDLE h, InfoClass cls, void* data, DWORD size) {
  const ByHandleCalls& c = Calls();
  if (c.setByHandle) return c.setByHandle(h, cls.kernel32, data, size) ? 0 : ::GetLastError();
  if (!c.set) return ERROR_CALL_NOT_IMPLEMENTED;
  IoStatus io = {};
  LONG status = c.set(h, &io, data, size, cls.ntdll);
  return status < 0 ? c.Error(status) : 0;
}

// Marks the item open as `h` for deletion: it goes when the handle closes.
DWORD MarkForDeletion(HANDLE h) {
  BOOLEAN yes = TRUE;
  return SetInformation(h, kDispositionInfo, &yes, sizeof yes);
}

// Sets the attributes of the item open as `h` (the times stay).
DWORD SetAttributes(HANDLE h, DWORD attributes) {
  const DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  struct {
    LARGE_INTEGER creation, lastAccess, lastWrite, change;  // 0: unchanged
    DWORD attributes;                                       // 0 would mean unchanged too
  } basic = {};
  basic.attributes = attributes & kSettable;
  if (basic.attributes == 0) basic.attributes = FILE_ATTRIBUTE_NORMAL;
  return SetInformation(h, kBasicInfo, &basic, sizeof basic);
}

// The name of the item open as `h` on its volume ("\dir\name"), as the
// system reached it: after every junction and link on the way (and under
// Wine after every Unix link, the last one too). 0 or the Windows error.
DWORD HandleName(HANDLE h, std::wstring* name) {
  const ByHandleCalls& c = Calls();
  if (!c.query) return ERROR_CALL_NOT_IMPLEMENTED;
  std::vector<ULONG> buffer(256);
  for (;;) {
    IoStatus io = {};
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
    LONG status = c.query(h, &io, buffer.data(), bytes, kNtFileNameInformation);
    const ULONG length = buffer[0];  // FILE_NAME_INFORMATION: the length in bytes, then the name
    if (status == kStatusBufferOverflow && length > bytes - sizeof(ULONG)) {
      buffer.assign(length / sizeof(ULONG) + 2, 0);
      continue;
    }
    if (status < 0) return c.Error(status);
    name->assign(reinterpret_cast<const wchar_t*>(buffer.data() + 1), length / sizeof(wchar_t));
    return 0;
  }
}

// Removal. Every item is removed by a handle of its own, opened as a child
// of a folder that is held open all the while without delete sharing: no
// folder on the way can be renamed, moved or swapped until its items are
// gone. Each child is opened as itself (a link or junction is not followed)
// and shown to lie in its folder by its handle's name: the name of the held
// folder's handle, "\" and the listed name. A link that the system follows
// all the same (Wine opens the target of a Unix link) has its target's name
// and is refused, so that nothing behind it is touched. A listed name is
// only ever used as one name under the folder that listed it.

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

struct Entry {
  std::wstring name;
  DWORD attributes;  // as listed
};

// What may be removed where: a folder target, a file target, or anything
// inside a folder target.
enum class Want { Folder, File, Any };

class Removal {
 public:
  explicit Removal(bool force) : force_(force) {}

  // Removes `item` (a full wide path) with all it holds; `listed` is its
  // attributes as looked up by name. 0 or the Windows error.
  DWORD Run(const std::wstring& item, DWORD listed, Want want) {
    std::wstring::size_type separator = item.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator + 1 >= item.size() || separator < 4)
      return ERROR_INVALID_NAME;  // no name in a folder: a drive or volume itself
    const std::wstring parent = item.substr(0, separator + 1), name = item.substr(separator + 1);
    if (name == L"." || name == L"..") return ERROR_INVALID_NAME;
    ScopedFileHandle folder(::CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) return ::GetLastError();
    if (DWORD r = HandleName(folder.get(), &name_)) return r;
    path_ = parent;
    return Walk({name, listed}, want);
  }

 private:
  // A folder being emptied, held open until it is removed itself.
  struct Level {
    ScopedFileHandle folder;
    std::size_t pathLength = 0, nameLength = 0;  // of path_ and name_ for it
    std::vector<Entry> entries;
    std::size_t next = 0;
  };

  // Removes `first`, an entry of the folder that path_ and name_ stand for,
  // and, when it is a folder, all it holds, depth first. A loop, not a
  // recursion: a planted tree as deep as paths go cannot use up the stack.
  DWORD Walk(const Entry& first, Want want) {
    if (DWORD r = Remove(first, want)) return r;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        DWORD r = MarkForDeletion(level.folder.get());
        if (r) return r;
        levels_.pop_back();  // the handle closes: the emptied folder goes
        continue;
      }
      const Entry entry = level.entries[level.next++];
      path_.resize(level.pathLength);
      name_.resize(level.nameLength);
      if (DWORD r = Remove(entry, Want::Any)) return r;
    }
    return 0;
  }

  // Opens the entry as itself and checks by its handle what and where it
  // is; removes a file or link at once, or starts on a folder (a new
  // level). 0 or the Windows error.
  DWORD Remove(const Entry& entry, Want want) {
    path_ = Join(path_, entry.name);
    name_ = Join(name_, entry.name);
    // A folder is also listed through this handle; a file is not read.
    const bool listedFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(entry.attributes);
    const DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | (listedFolder ? FILE_LIST_DIRECTORY : 0);
    ScopedFileHandle item(::CreateFileW(path_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    if (!item.valid()) return ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(item.get(), &info)) return ::GetLastError();
    const DWORD a = info.dwFileAttributes;
    // Listed as a link but opened as something else: the system followed it.
    if (IsLink(entry.attributes) && !IsLink(a)) return ERROR_ACCESS_DENIED;
    std::wstring actual;
    if (DWORD r = HandleName(item.get(), &actual)) return r;
    if (!SameFileName(actual, name_)) return ERROR_ACCESS_DENIED;  // not the folder's own item

    const bool folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (want == Want::File && folder) return ERROR_FILE_NOT_FOUND;  // deletion matches files only
    if (want == Want::Folder && !folder) return ERROR_ACCESS_DENIED;  // swapped since it was looked up
    if ((a & FILE_ATTRIBUTE_READONLY) && !force_) return ERROR_ACCESS_DENIED;
    if (folder && !IsLink(a)) return listedFolder ? Enter(item, info) : ERROR_ACCESS_DENIED;  // swapped
    return RemoveFile(item.get(), info);
  }

  // A file, or a link itself. A read-only mark is cleared for the deletion;
  // where the file stays (it has other names, or the deletion failed) the
  // mark is put back on it.
  DWORD RemoveFile(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info) {
    const DWORD a = info.dwFileAttributes;
    const bool readOnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
      if (DWORD r = SetAttributes(h, a & ~FILE_ATTRIBUTE_READONLY)) return r;
    }
    DWORD r = MarkForDeletion(h);
    if (readOnly && (r != 0 || info.nNumberOfLinks > 1)) {
      DWORD back = SetAttributes(h, a);
      if (r == 0) r = back;
    }
    return r;
  }

  // Holds the folder open as `item` and lists it; its entries are removed
  // next, and the folder after them.
  DWORD Enter(ScopedFileHandle& item, const BY_HANDLE_FILE_INFORMATION& info) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      if (DWORD r = SetAttributes(item.get(), info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY)) return r;
    }
    std::vector<Entry> entries;
    if (DWORD r = List(item.get(), &entries)) return r;
    levels_.emplace_back();
    Level& level = levels_.back();
    level.folder.reset(item.release());
    level.pathLength = path_.size();
    level.nameLength = name_.size();
    level.entries.swap(entries);
    return 0;
  }

  // The entries of the folder open as `folder`, "." and ".." left out,
  // read through that handle: the names are the held folder's own. (A
  // listing by path would also be refused: Wine opens the folder for it
  // without delete sharing, which the held handle's delete access excludes.)
  // A name that is not one name (it holds a separator) is refused.
  static DWORD List(HANDLE folder, std::vector<Entry>* entries) {
    const ByHandleCalls& c = Calls();
    if (!c.list) return ERROR_CALL_NOT_IMPLEMENTED;
    // FILE_DIRECTORY_INFORMATION: the offset of the next record, then the
    // attributes at 56, the name's length in bytes at 60, the name at 64.
    const std::size_t kAttributes = 56, kNameLength = 60, kName = 64;
    std::vector<ULONGLONG> buffer(8192);
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
      IoStatus io = {};
      LONG status = c.list(folder, nullptr, nullptr, nullptr, &io, buffer.data(), bytes,
                           kNtFileDirectoryInformation, FALSE, nullptr, restart);
      if (status == kStatusNoMoreFiles || status == kStatusNoSuchFile) return 0;
      if (status < 0) return c.Error(status);
      const unsigned char* record = reinterpret_cast<const unsigned char*>(buffer.data());
      const unsigned char* end = record + io.information;
      for (;;) {
        if (end - record < static_cast<std::ptrdiff_t>(kName)) return ERROR_INVALID_DATA;
        ULONG next, attributes, length;
        std::memcpy(&next, record, sizeof next);
        std::memcpy(&attributes, record + kAttributes, sizeof attributes);
        std::memcpy(&length, record + kNameLength, sizeof length);
        if (record + kName + length > end) return ERROR_INVALID_DATA;
        std::wstring name(length / sizeof(wchar_t), L'\0');
        if (length) std::memcpy(&name[0], record + kName, length);
        if (name != L"." && name != L"..") {
          if (name.empty() || name.find_first_of(L"\\/") != std::wstring::npos) return ERROR_ACCESS_DENIED;
          entries->push_back({name, attributes});
        }
        if (next == 0) break;
        record += next;
      }
    }
  }

  const bool force_;
  std::wstring path_;  // the current item's path, through the held folders
  std::wstring name_;  // the current item's name as its volume should know it
  std::deque<Level> levels_;
};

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
  std::wstring wide;
  if (WidePath(path, &wide)) return false;
  DWORD a = Attributes(wide);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystemObject::FileExists(const char* path) const {
  std::wstring wide;
  if (WidePath(path, &wide)) return false;
  DWORD a = Attributes(wide);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void FileSystemObject::DeleteFolder(const char* path, bool force) {
  std::wstring wide;
  if (DWORD r = WidePath(path, &wide)) Raise(FileOp::DeleteFolder, r);
  while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
  DWORD a = Attributes(wide);
  if (a == INVALID_FILE_ATTRIBUTES) RaiseLast(FileOp::DeleteFolder);
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) Raise(FileOp::DeleteFolder, ERROR_PATH_NOT_FOUND);
  if (DWORD r = Removal(force).Run(wide, a, Want::Folder)) Raise(FileOp::DeleteFolder, r);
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
  const ScopedItemList items(pidl);
  char path[MAX_PATH] = "";
  if (!::SHGetPathFromIDListA(items.get(), path)) return CString();
  return winpath::WithoutTrailingSeparator(path);
}

void Kill(const char* path) {
  std::wstring wide;
  if (DWORD r = WidePath(path, &wide)) Raise(FileOp::KillFile, r);
  DWORD a = Attributes(wide);
  if (a == INVALID_FILE_ATTRIBUTES) RaiseLast(FileOp::KillFile);
  if (a & FILE_ATTRIBUTE_DIRECTORY) Raise(FileOp::KillFile, ERROR_FILE_NOT_FOUND);  // files only
  if (DWORD r = Removal(false).Run(wide, a, Want::File)) Raise(FileOp::KillFile, r);
}

void ReportUnhandledError(const RuntimeError& error) {
  ReportUnhandledError(error, static_cast<unsigned>(error.Number()));
}

void ReportUnhandledError(const RuntimeError& error, unsigned exitCode) {
  char module[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  // The program's name: the file name without folder and extension.
  const CString title = winpath::AppNameFromModulePath(module);
  CString text = ErrorReportText(error);
  ::MessageBoxA(::GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
  ::ExitProcess(exitCode);
}

}  // namespace rt
