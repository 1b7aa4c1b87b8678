#include "installer/win32/install_platform.h"

#include "framework/win32/app.h"
#include "framework/win32/module_path.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"
#include "installer/shell_link.h"

#include <aclapi.h>
#include <shlobj.h>

#include <string>

namespace {

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The entry of the folder at `path` as its parent lists it: its own (long)
// name, which a short alias of another folder does not have, and its
// attributes by name (Wine opens what a Unix link points to even when asked
// for the link, and shows the link only here).
bool Listed(const std::wstring& path, WIN32_FIND_DATAW* found) {
  return ScopedFindHandle(::FindFirstFileW(path.c_str(), found)).valid();
}

bool SameName(const wchar_t* name, const char* wanted) {
  std::wstring wide;
  return ToWide(wanted, &wide) && SameFileName(name, wide);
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

// The access-rights functions of advapi32, looked up at run time so that
// nothing new is imported (Windows 9x has none of them).
struct Rights {
  decltype(&::GetSecurityInfo) getSecurityInfo;
  decltype(&::SetSecurityInfo) setSecurityInfo;
  decltype(&::EqualSid) equalSid;
  decltype(&::OpenProcessToken) openProcessToken;
  decltype(&::GetTokenInformation) getTokenInformation;
  decltype(&::InitializeAcl) initializeAcl;
  decltype(&::AddAccessAllowedAceEx) addAccessAllowedAceEx;

  bool Load() {
    HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
    if (!advapi) {
      char system[MAX_PATH];
      const UINT n = ::GetSystemDirectoryA(system, MAX_PATH);
      if (n == 0 || n >= MAX_PATH - 14) return false;
      advapi = ::LoadLibraryA((std::string(system) + "\\advapi32.dll").c_str());
    }
    getSecurityInfo = Lookup<decltype(getSecurityInfo)>(advapi, "GetSecurityInfo");
    setSecurityInfo = Lookup<decltype(setSecurityInfo)>(advapi, "SetSecurityInfo");
    equalSid = Lookup<decltype(equalSid)>(advapi, "EqualSid");
    openProcessToken = Lookup<decltype(openProcessToken)>(advapi, "OpenProcessToken");
    getTokenInformation = Lookup<decltype(getTokenInformation)>(advapi, "GetTokenInformation");
    initializeAcl = Lookup<decltype(initializeAcl)>(advapi, "InitializeAcl");
    addAccessAllowedAceEx = Lookup<decltype(addAccessAllowedAceEx)>(advapi, "AddAccessAllowedAceEx");
    return getSecurityInfo && setSecurityInfo && equalSid && openProcessToken && getTokenInformation &&
           initializeAcl && addAccessAllowedAceEx;
  }

  bool IsProcessUser(PSID sid) const {
    HANDLE token = nullptr;
    if (!openProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    alignas(DWORD) BYTE buffer[256];
    DWORD size = 0;
    const bool same = getTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                      equalSid(sid, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
    ::CloseHandle(token);
    return same;
  }

  // Owned by the administrators, the system or the user running the
  // installer: a folder that another user made is theirs, and a handle
  // they opened on it before the install keeps what it was granted
  // (changing its access list among it), which no take-over can revoke.
  bool OwnedByUs(HANDLE folder) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (getSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
      return false;
    const bool ours = owner && (equalSid(owner, &kAdministrators) || equalSid(owner, &kSystem) || IsProcessUser(owner));
    ::LocalFree(descriptor);
    return ours;
  }

  // Owner Administrators and a protected access list (nothing inherited
  // from above: under the all-users profile, users may add files to any
  // folder) that gives full control to administrators and the system and
  // read and run to users, for the folder and all that is made in it.
  bool MakeAdministratorsOwn(HANDLE folder) const {
    alignas(DWORD) BYTE buffer[256];
    PACL acl = reinterpret_cast<PACL>(buffer);
    const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!initializeAcl(acl, sizeof buffer, ACL_REVISION) ||
        !addAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, &kAdministrators) ||
        !addAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, &kSystem) ||
        !addAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, &kUsers))
      return false;
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    return setSecurityInfo(folder, SE_FILE_OBJECT, what, &kAdministrators, nullptr, acl, nullptr) == ERROR_SUCCESS;
  }
};

// Whether the folder's volume keeps access rights. FAT keeps none: every
// file there reports the owner Everyone and drops a new access list, so a
// folder there can be neither refused by owner nor taken over. Asked by
// handle (FileFsAttributeInformation); where it cannot be told, it is
// taken to keep them.
bool KeepsAccessRights(HANDLE folder) {
  struct {
    union {
      LONG status;
      void* pointer;
    };
    ULONG_PTR information;
  } io;
  struct {
    ULONG attributes;
    LONG maxNameLength;
    ULONG nameLength;
    WCHAR name[32];
  } info;
  using QueryFn = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
  const QueryFn query = Lookup<QueryFn>(::GetModuleHandleA("ntdll.dll"), "NtQueryVolumeInformationFile");
  if (!query || query(folder, &io, &info, sizeof info, 5 /* FileFsAttributeInformation */) < 0) return true;
  return (info.attributes & FILE_PERSISTENT_ACLS) != 0;
}

// A shared data folder is written into only once it is ours and closed to
// other users: one that another user made is refused (see OwnedByUs).
bool Secure(HANDLE folder) {
  if (!KeepsAccessRights(folder)) return true;
  Rights rights;
  return rights.Load() && rights.OwnedByUs(folder) && rights.MakeAdministratorsOwn(folder);
}

// A folder held by a handle without delete sharing: while it is open the
// folder cannot be renamed or removed, so its path keeps naming it (and no
// folder above it can be renamed either). Before each entry the path is
// looked at by name once more, which costs little (an identity check by a
// second handle costs about 1 ms an entry under Wine): under Wine a Unix
// process is not bound by the hold, and a folder link it puts in place
// shows there.
class Win32Hold : public FolderHold {
 public:
  Win32Hold(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
  bool StillNamed() override { return IsPlainFolder(::GetFileAttributesW(path_.c_str())); }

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
    if (!ScopedFindHandle(::FindFirstFileA(path, &found)).valid()) return nullptr;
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
  if (!ToWide(path, &wide)) return nullptr;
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
  // Held, the path keeps naming this folder: it is looked at by handle and,
  // for what only its parent's listing tells, by name.
  BY_HANDLE_FILE_INFORMATION info;
  WIN32_FIND_DATAW listed;
  if (!::GetFileInformationByHandle(folder.get(), &info) || !IsPlainFolder(info.dwFileAttributes) ||
      !Listed(wide, &listed) || !IsPlainFolder(listed.dwFileAttributes))
    return nullptr;
  if (longName && !SameName(listed.cFileName, longName)) return nullptr;
  if (secure && !Secure(folder.get())) return nullptr;
  return std::make_unique<Win32Hold>(folder.release(), std::move(wide));
}

bool Win32InstallPlatform::GetDesktopFolder(char (&path)[kMaxPath]) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &items))) return false;
  const ScopedItemList held(items);
  return ::SHGetPathFromIDListA(held.get(), path) != FALSE;
}

bool Win32InstallPlatform::CreateShellLink(const char* linkPath, const char* targetPath) {
  return ::CreateShellLink(linkPath, targetPath, nullptr, nullptr, nullptr);
}

void Win32InstallPlatform::DoWaitCursor(int nCode) {
  if (!owner_) return;
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(nCode);
}

void Win32InstallPlatform::MessageBox(const char* text, const char* caption, unsigned type) {
  if (owner_) owner_->MessageBox(text, caption, type);
}

void StartOnThisMachine(InstallState& state) {
  const bool exePathExact = GetOwnModulePath(state.m_szExeDir, kMaxPath);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ::GetVersionExA(&version);
  // Null when unset or longer than 255 bytes.
  char profile[256];
  const DWORD n = ::GetEnvironmentVariableA("ALLUSERSPROFILE", profile, sizeof profile);
  state.Start(state.m_szExeDir, version.dwMajorVersion, n > 0 && n < sizeof profile ? profile : nullptr,
              exePathExact);
}

long Win32InstallPlatform::WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) {
  return registry::WriteKey(subkey, values);
}
