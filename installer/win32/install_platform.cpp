#include "installer/win32/install_platform.h"

#include "framework/win32/app.h"
#include "framework/win32/win32.h"
#include "installer/shell_link.h"

#include <aclapi.h>
#include <shlobj.h>

#include <string>

namespace {

// The path in UTF-16, from code page 932 exactly; false if it has no form.
bool Widen(const char* path, std::wstring* wide) {
  const int n = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n < 1) return false;
  wide->assign(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, path, -1, &(*wide)[0], n) != n) return false;
  wide->resize(static_cast<std::size_t>(n) - 1);
  return true;
}

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Names as the file system compares them: each character upper-cased on
// its own, no linguistic rules.
std::wstring UpperCase(const std::wstring& s) {
  std::wstring out(s.size(), L'\0');
  if (s.empty() ||
      ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, s.data(), static_cast<int>(s.size()), &out[0],
                     static_cast<int>(out.size())) != static_cast<int>(s.size()))
    return s;
  return out;
}

// Whether the folder at `path` is, by its own (long) name, `longName`: a
// short alias of another folder gives that folder's long name here. The
// path cannot change between this and the caller's hold: it is held.
bool HasLongName(const std::wstring& path, const char* longName) {
  std::wstring wanted;
  if (!Widen(longName, &wanted)) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return UpperCase(found.cFileName) == UpperCase(wanted);
}

// Well-known accounts, laid out as the system's SID structure.
struct WellKnownSid {
  BYTE revision, count;
  SID_IDENTIFIER_AUTHORITY authority;
  DWORD sub[2];
};
WellKnownSid kAdministrators = {SID_REVISION, 2, {SECURITY_NT_AUTHORITY}, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};
WellKnownSid kUsers = {SID_REVISION, 2, {SECURITY_NT_AUTHORITY}, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}};
WellKnownSid kSystem = {SID_REVISION, 1, {SECURITY_NT_AUTHORITY}, {SECURITY_LOCAL_SYSTEM_RID, 0}};

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// Makes the held folder the administrators': owner Administrators and a
// protected access list (nothing inherited from above) that gives full
// control to administrators and the system and read and run to users, for
// the folder and all that is made in it. A folder that any user made
// beforehand is then closed to that user: the files the installer writes
// into it inherit the list. The functions are looked up so that nothing
// new is imported.
bool MakeAdministratorsOwn(HANDLE folder) {
  HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
  if (!advapi) {
    char system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 14) return false;
    advapi = ::LoadLibraryA((std::string(system) + "\\advapi32.dll").c_str());
  }
  using InitializeAclFn = BOOL(WINAPI*)(PACL, DWORD, DWORD);
  using AddAceFn = BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID);
  using SetSecurityInfoFn = DWORD(WINAPI*)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
  auto initializeAcl = Lookup<InitializeAclFn>(advapi, "InitializeAcl");
  auto addAce = Lookup<AddAceFn>(advapi, "AddAccessAllowedAceEx");
  auto setSecurityInfo = Lookup<SetSecurityInfoFn>(advapi, "SetSecurityInfo");
  if (!initializeAcl || !addAce || !setSecurityInfo) return false;

  alignas(DWORD) BYTE buffer[256];
  PACL acl = reinterpret_cast<PACL>(buffer);
  const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  if (!initializeAcl(acl, sizeof buffer, ACL_REVISION) ||
      !addAce(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, &kAdministrators) ||
      !addAce(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, &kSystem) ||
      !addAce(acl, ACL_REVISION, inherit, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, &kUsers))
    return false;
  return setSecurityInfo(folder, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                         &kAdministrators, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

// A folder held by a handle without delete sharing: while it is open the
// folder cannot be renamed or removed, so its path keeps naming it (and no
// folder above it can be renamed either). Before each entry the path is
// opened again for its identity only, which the hold does not block.
class Win32Hold : public FolderHold {
 public:
  Win32Hold(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
  bool StillNamed() override {
    BY_HANDLE_FILE_INFORMATION held, named;
    ScopedFileHandle again(::CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
    return again.valid() && ::GetFileInformationByHandle(handle_.get(), &held) &&
           ::GetFileInformationByHandle(again.get(), &named) && IsPlainFolder(named.dwFileAttributes) &&
           held.dwVolumeSerialNumber == named.dwVolumeSerialNumber && held.nFileIndexHigh == named.nFileIndexHigh &&
           held.nFileIndexLow == named.nFileIndexLow;
  }

 private:
  ScopedFileHandle handle_;
  std::wstring path_;
};

// Windows 9x has no wide-character file functions, no folder handles, no
// links and no access rights: the folder is looked at by name, each time.
class NameHold : public FolderHold {
 public:
  explicit NameHold(std::string path) : path_(std::move(path)) {}
  bool StillNamed() override { return IsPlainFolder(::GetFileAttributesA(path_.c_str())); }

 private:
  std::string path_;
};

std::unique_ptr<FolderHold> HoldByName(const char* path, const char* longName, bool* absent) {
  const DWORD attributes = ::GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *absent = true;
    return nullptr;
  }
  if (!IsPlainFolder(attributes)) return nullptr;
  if (longName) {
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(path, &found);
    if (find == INVALID_HANDLE_VALUE) return nullptr;
    ::FindClose(find);
    if (::lstrcmpiA(found.cFileName, longName) != 0) return nullptr;
  }
  return std::make_unique<NameHold>(path);
}

}  // namespace

void Win32InstallPlatform::CreateFolder(const char* path) { ::CreateDirectoryA(path, nullptr); }

std::unique_ptr<FolderHold> Win32InstallPlatform::HoldFolder(const char* path, const char* longName, bool secure,
                                                              bool* absent) {
  *absent = false;
  std::wstring wide;
  if (!Widen(path, &wide)) return nullptr;
  // Listing access makes the share mode count (an open for attributes
  // alone is never blocked by it, nor blocks anything); no FILE_SHARE_DELETE.
  DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  if (secure) access |= READ_CONTROL | WRITE_DAC | WRITE_OWNER;
  ScopedFileHandle folder(::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
  if (!folder.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_CALL_NOT_IMPLEMENTED) return HoldByName(path, longName, absent);
    // Not there (or a path no folder can have): the first entry's open
    // reports it as it always has.
    *absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILENAME_EXCED_RANGE ||
              error == ERROR_INVALID_NAME;
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(folder.get(), &info) || !IsPlainFolder(info.dwFileAttributes)) return nullptr;
  if (longName && !HasLongName(wide, longName)) return nullptr;
  if (secure && !MakeAdministratorsOwn(folder.get())) return nullptr;
  return std::make_unique<Win32Hold>(folder.release(), std::move(wide));
}

bool Win32InstallPlatform::GetDesktopFolder(char (&path)[kMaxPath]) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &items))) return false;
  const bool found = ::SHGetPathFromIDListA(items, path) != FALSE;
  ::CoTaskMemFree(items);
  return found;
}

bool Win32InstallPlatform::CreateShellLink(const char* linkPath, const char* targetPath) {
  return ::CreateShellLink(linkPath, targetPath, nullptr, nullptr, nullptr);
}

void Win32InstallPlatform::DoWaitCursor(int nCode) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(nCode);
}

void Win32InstallPlatform::MessageBox(const char* text, const char* caption, unsigned type) {
  owner_.MessageBox(text, caption, type);
}
