#include "framework/file_sys.h"

#include "framework/exception.h"
#include "framework/win32/win32.h"

#include <aclapi.h>

namespace fsys {
namespace {
HANDLE H(Handle h) { return reinterpret_cast<HANDLE>(h); }
bool Failed(long* err) {
  *err = static_cast<long>(::GetLastError());
  return false;
}

// An output is opened as a name, never through what the name points to
// (FILE_FLAG_OPEN_REPARSE_POINT on every open: CREATE_NEW on a link to a
// missing file would create that file). A new output is created with
// CREATE_NEW; where the name is taken, the file under it is written in
// place only when WriteInPlace allows, else the name is removed and the
// output created anew. DeleteFileA removes a link or one name of a file
// with several, never what it points to. A folder, or a link to one, fails
// the open with access denied as a folder does; it is not removed, since
// RemoveDirectoryA on a Unix folder link removes an empty target under Wine.
// A name taken again after its removal fails CREATE_NEW: refused too.
//
// Wine shows a Unix symbolic link to a file as a plain file of one link
// whatever the flags, and removes its target on DeleteFileA: nothing here
// can tell such a link there, and it is written through. A Unix link to
// nothing fails the open with ERROR_FILE_NOT_FOUND under Wine: refused.
HANDLE CreateNew(const char* path) {
  return ::CreateFileA(path, GENERIC_WRITE, 0 /* no sharing */, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The running user's own SID, for the owner test below.
PSID ProcessUser() {
  static union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } token;
  static const bool known = [] {
    HANDLE h = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &h)) return false;
    DWORD n = 0;
    bool ok = ::GetTokenInformation(h, TokenUser, &token, sizeof token, &n) != FALSE;
    ::CloseHandle(h);
    return ok;
  }();
  return known ? token.user.User.Sid : nullptr;
}

// Whether the owner of an existing output is this user, the administrators
// or the system. Anyone else who owns a file keeps the right to change its
// access list and so to write it again after the install: such a file is
// replaced as a name, and the new one takes the folder's inherited access
// list. A file system without owners (FAT) has no access rights to keep.
bool TrustedOwner(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;  // GENERIC_WRITE includes READ_CONTROL
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &sd) != ERROR_SUCCESS)
    return true;
  PSID self = ProcessUser();
  bool trusted = !owner || (self && ::EqualSid(owner, self)) || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                 ::IsWellKnownSid(owner, WinLocalSystemSid);
  ::LocalFree(sd);
  return trusted;
}

// What the open needs to know of an existing output, by handle.
struct OutputFacts {
  DWORD attributes;
  DWORD links;
  bool empty;
};

// GetFileInformationByHandle also reads the volume's and the file's ids,
// which costs Wine about 0.4 ms a file; GetFileInformationByHandleEx
// (Vista and later, looked up) asks for only these, in about 0.07 ms.
bool FactsOf(HANDLE file, OutputFacts* facts) {
  struct StandardInfo {  // class FileStandardInfo (1)
    LARGE_INTEGER allocationSize, endOfFile;
    DWORD links;
    BOOLEAN deletePending, directory;
  } standard;
  struct AttributeTagInfo {  // class FileAttributeTagInfo (9)
    DWORD attributes, reparseTag;
  } tag;
  using InfoExFn = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);
  static const InfoExFn infoEx = Lookup<InfoExFn>(::GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx");
  if (infoEx) {
    if (!infoEx(file, 1, &standard, sizeof standard) || !infoEx(file, 9, &tag, sizeof tag)) return false;
    *facts = {tag.attributes, standard.links, standard.endOfFile.QuadPart == 0};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  *facts = {info.dwFileAttributes, info.nNumberOfLinks, (info.nFileSizeHigh | info.nFileSizeLow) == 0};
  return true;
}

bool WriteInPlace(HANDLE file, const OutputFacts& facts) {
  return !(facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && facts.links == 1 && TrustedOwner(file);
}

bool OpenOutput(const char* path, HANDLE* out, long* err) {
  ScopedFileHandle file(CreateNew(path));
  if (!file.valid() && ::GetLastError() == ERROR_FILE_EXISTS) {
    file.reset(::CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
      DWORD e = ::GetLastError();
      // There for the create, gone for the open.
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ::SetLastError(ERROR_FILE_EXISTS);
      return Failed(err);
    }
    OutputFacts facts;
    if (!FactsOf(file.get(), &facts)) return Failed(err);
    if (WriteInPlace(file.get(), facts)) {
      // CREATE_ALWAYS refused these unless asked for them: so does this.
      if (facts.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return Failed(err);
      }
      // Emptied only once the handle is held; an empty file is left alone
      // (a truncation costs a write-out at the close on ext4 under Wine).
      if (!facts.empty && !::SetEndOfFile(file.get())) return Failed(err);
    } else {
      file.reset();  // the removal needs the name free of our handle
      if (!::DeleteFileA(path)) return Failed(err);
      file.reset(CreateNew(path));
    }
  }
  if (!file.valid()) return Failed(err);
  *out = file.release();
  return true;
}

// An appended output (a log): a new file where the name is free, else the
// file under it written on from its end, when it is a plain file of one
// name. A link or another file's second name would be written through to
// what it leads to: refused as access denied, and kept as it is.
bool OpenAppend(const char* path, HANDLE* out, long* err) {
  ScopedFileHandle file(CreateNew(path));
  if (!file.valid() && ::GetLastError() == ERROR_FILE_EXISTS) {
    file.reset(::CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return Failed(err);
    OutputFacts facts;
    if (!FactsOf(file.get(), &facts)) return Failed(err);
    if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || facts.links != 1) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return Failed(err);
    }
    LONG high = 0;
    ::SetLastError(NO_ERROR);
    if (::SetFilePointer(file.get(), 0, &high, FILE_END) == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
      return Failed(err);
  }
  if (!file.valid()) return Failed(err);
  *out = file.release();
  return true;
}

}  // namespace

bool Open(const char* path, Access access, Handle* h, std::int64_t* size, long* err) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (access == Access::CreateWrite) {
    if (!OpenOutput(path, &file, err)) return false;
  } else if (access == Access::Append) {
    if (!OpenAppend(path, &file, err)) return false;
  } else {
    file = ::CreateFileA(path, GENERIC_READ, 0 /* no sharing */, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failed(err);
  }
  *h = reinterpret_cast<Handle>(file);
  *size = -1;
  return true;
}

bool Read(Handle h, void* buffer, unsigned count, unsigned* got, long* err) {
  DWORD n = 0;
  if (!::ReadFile(H(h), buffer, count, &n, nullptr)) return Failed(err);
  *got = n;
  return true;
}

bool Write(Handle h, const void* buffer, unsigned count, unsigned* written, long* err) {
  DWORD n = 0;
  if (!::WriteFile(H(h), buffer, count, &n, nullptr)) return Failed(err);
  *written = n;
  return true;
}

bool Seek(Handle h, std::int64_t offset, unsigned from, std::int64_t* pos, long* err) {
  LONG high = static_cast<LONG>(offset >> 32);
  ::SetLastError(NO_ERROR);
  DWORD low = ::SetFilePointer(H(h), static_cast<LONG>(offset & 0xFFFFFFFF), &high, from);
  if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return Failed(err);
  *pos = (static_cast<std::int64_t>(high) << 32) | low;
  return true;
}

bool Size(Handle h, std::int64_t* size, long* err) {
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  DWORD low = ::GetFileSize(H(h), &high);
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return Failed(err);
  *size = (static_cast<std::int64_t>(high) << 32) | low;
  return true;
}

bool Close(Handle h, long* err) {
  if (!::CloseHandle(H(h))) return Failed(err);
  return true;
}

CString FullPath(const char* path) {
  char full[MAX_PATH];
  DWORD n = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return CString(path);
  return CString(full);
}

}  // namespace fsys
