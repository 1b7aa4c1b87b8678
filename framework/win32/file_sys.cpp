#include "framework/file_sys.h"

#include "framework/exception.h"
#include "framework/win32/win32.h"

namespace fsys {
namespace {
HANDLE H(Handle h) { return reinterpret_cast<HANDLE>(h); }
bool Failed(long* err) {
  *err = static_cast<long>(::GetLastError());
  return false;
}
}  // namespace

bool Open(const char* path, Access access, Handle* h, std::int64_t* size, long* err) {
  DWORD desired = access == Access::Read ? GENERIC_READ : GENERIC_WRITE;
  DWORD disposition = access == Access::Read ? OPEN_EXISTING : CREATE_ALWAYS;
  HANDLE file = ::CreateFileA(path, desired, 0 /* no sharing */, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(err);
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

int CauseOf(long err) { return CFileException::OsErrorToException(err); }

CString FullPath(const char* path) {
  char full[MAX_PATH];
  DWORD n = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return CString(path);
  return CString(full);
}

}  // namespace fsys
