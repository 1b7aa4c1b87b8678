#include "uninstaller/win32/own_copy.h"

#include <string>

#include "framework/exit_code.h"
#include "framework/uninstall_entry.h"
#include "framework/win32/win32.h"
#include "uninstaller/command_line.h"

namespace owncopy {

namespace {

const wchar_t kFolderPrefix[] = L"uninstall-";

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return std::wstring();
    path.resize(path.size() * 2);
  }
}

// The user's temp folder with a final "\".
std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return std::wstring();
  std::wstring folder(buffer, n);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

// Plain decimal digits, without the C library's wide formatting.
std::wstring Decimal(unsigned long long n) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

std::wstring Folder(const std::wstring& path) {
  const std::wstring::size_type slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

bool RunCopy(const std::wstring& arguments, int* exitCode) {
  const std::wstring self = OwnPath(), temp = TempFolder();
  if (self.empty() || temp.empty()) return false;
  // CreateDirectory fails on a name that is there, whoever made it: the
  // folder is ours alone, and nothing planted in it beforehand is run.
  std::wstring folder;
  for (unsigned i = 0; i < 100 && folder.empty(); ++i) {
    std::wstring name = temp + kFolderPrefix + Decimal(::GetCurrentProcessId()) + L"-" +
                        Decimal(::GetTickCount() + i);
    if (::CreateDirectoryW(name.c_str(), nullptr)) folder = name;
    else if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  if (folder.empty()) return false;
  std::wstring copy = folder + L"\\";
  for (const char* p = entry::kUninstallerFile; *p; ++p) copy += static_cast<wchar_t>(*p);
  HANDLE me = nullptr, release = nullptr;
  auto giveUp = [&] {
    if (me) ::CloseHandle(me);
    if (release) ::CloseHandle(release);
    ::DeleteFileW(copy.c_str());
    ::RemoveDirectoryW(folder.c_str());
    return false;
  };
  if (!::CopyFileW(self.c_str(), copy.c_str(), TRUE)) return giveUp();

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  release = ::CreateEventW(&inherited, TRUE, FALSE, nullptr);
  if (!release || !::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &me,
                                     SYNCHRONIZE, TRUE, 0))
    return giveUp();
  std::wstring command = L"\"" + copy + L"\" " + arguments;
  auto handleSwitch = [&command](const char* name, HANDLE h) {
    command += L" /";
    for (const char* p = name; *p; ++p) command += static_cast<wchar_t>(*p);
    command += L"=" + Decimal(reinterpret_cast<ULONG_PTR>(h));
  };
  handleSwitch(cmdline::kWaitSwitch, me);
  handleSwitch(cmdline::kReleaseSwitch, release);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The copy's current folder is its own: one inside the install folder
  // would keep that folder from going.
  if (!::CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi))
    return giveUp();
  ::CloseHandle(me);
  ::CloseHandle(pi.hThread);
  const HANDLE waits[] = {pi.hProcess, release};
  const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  DWORD code = exitcode::kFailed;
  if (which == WAIT_OBJECT_0 && ::GetExitCodeProcess(pi.hProcess, &code)) *exitCode = static_cast<int>(code);
  else *exitCode = which == WAIT_OBJECT_0 + 1 ? -1 : exitcode::kFailed;
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(release);
  return true;
}

namespace {
// The first process's file moved aside, and where it came from.
std::wstring g_movedFrom, g_movedTo;
}  // namespace

void MoveStarterAside(const std::wstring& folder, unsigned long starter, unsigned long release) {
  std::wstring from = folder + L"\\";
  for (const char* p = entry::kUninstallerFile; *p; ++p) from += static_cast<wchar_t>(*p);
  const DWORD attributes = ::GetFileAttributesW(from.c_str());
  // None there, or a folder or a link in its place: the removal's to judge.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return;
  const std::wstring self = OwnPath();
  const std::wstring to = Folder(self) + L"\\starter-" + std::wstring(from.substr(from.find_last_of(L'\\') + 1));
  if (!self.empty() && ::MoveFileExW(from.c_str(), to.c_str(), 0)) {
    g_movedFrom = from;
    g_movedTo = to;
    return;
  }
  // Left where it is: the first process must end before its file can go.
  HANDLE event = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(release));
  if (release) ::SetEvent(event);
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(starter));
  if (starter) ::WaitForSingleObject(h, 60000);
}

void SettleStarter(bool done) {
  if (g_movedTo.empty()) return;
  if (done) ::MoveFileExW(g_movedTo.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  else ::MoveFileExW(g_movedTo.c_str(), g_movedFrom.c_str(), 0);
}

void RemoveAtRestart() {
  const std::wstring self = OwnPath(), temp = TempFolder();
  const std::wstring folder = Folder(self);
  if (self.empty() || temp.empty() || folder.size() <= temp.size()) return;
  const std::wstring parent = folder.substr(0, temp.size()), name = folder.substr(temp.size());
  if (::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, parent.c_str(), -1, temp.c_str(), -1) != CSTR_EQUAL ||
      name.compare(0, sizeof kFolderPrefix / sizeof(wchar_t) - 1, kFolderPrefix) != 0 ||
      name.find(L'\\') != std::wstring::npos)
    return;
  // The file first: the folder can go only once it is empty.
  ::MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace owncopy
