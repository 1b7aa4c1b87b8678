// The Windows half of the install benchmark, run under Wine by bench/run.sh:
//   orv_winbench install KIT DRIVE       the installer's install command over
//                                        the archives in folder KIT, into
//                                        DRIVE\Program Files and DRIVE\ProgramData
//   orv_winbench spans ARCHIVE DEST      the entries of a package archive into
//                                        folder DEST: the archive opened once,
//                                        each output made with CREATE_NEW, its
//                                        span in 64 KiB requests; the least
//                                        that a copy of these bytes costs here
// It prints the milliseconds its work took, without the program's start.
// Whole processes, timed from their creation to their end:
//   orv_winbench run COMMAND...          "MS": COMMAND started and waited for
//   orv_winbench gui PELLISOR            the installer started, its install
//                                        button pressed as soon as its dialog
//                                        waits for input, the finishing box
//                                        closed, the dialog closed: "TOTAL
//                                        START INSTALL END" ms, START up to the
//                                        dialog's first idle, INSTALL from the
//                                        press to the box, END from the box to
//                                        the process's end
//   orv_winbench desktop                 holds a hidden window until ended, so
//                                        that Wine's desktop process stays up
//                                        between the programs timed, as a
//                                        user's session keeps it
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/format.h"
#include "bench/no_ui_platform.h"
#include "framework/win32/win32.h"
#include "installer/install_command.h"
#include "installer/layout.h"
#include <shellapi.h>

namespace {

double Now() {
  LARGE_INTEGER f, t;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

int Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "orv_winbench: %s %s (error %lu)\n", what, path.c_str(), ::GetLastError());
  return 1;
}

class NullPlatform : public NoUiPlatform {
 public:
  void CreateFolder(const char* path) override { ::CreateDirectoryA(path, nullptr); }
};

// KIT holds dataa.ads and datab.ads; the install goes to DRIVE\Program Files,
// the data to DRIVE\ProgramData.
int Install(const std::string& kit, const std::string& drive) {
  double start = Now();
  InstallCommand cmd;
  NullPlatform platform;
  cmd.m_bRegister = false;  // the kit's archives alone: no uninstaller beside them
  const std::string root = drive + "\\Program Files", profile = drive + "\\ProgramData";
  ::CreateDirectoryA(root.c_str(), nullptr);
  ::CreateDirectoryA(profile.c_str(), nullptr);
  try {
    ComputeInstallLayout(cmd, (kit + "\\pellisor.exe").c_str(), 6, profile.c_str());
    std::snprintf(cmd.m_szInstallRoot, sizeof cmd.m_szInstallRoot, "%s", root.c_str());
    cmd.ReadHeaderNames();
    cmd.OnInstall(platform);
  } catch (const CFileException& e) {
    std::fprintf(stderr, "orv_winbench: file error %d (os %ld) on %s\n", e.m_cause, e.m_lOsError,
                 e.m_strFileName.c_str());
    return 1;
  }
  if (!platform.finished) return Fail("no finishing message for", kit);
  std::printf("%.3f\n", Now() - start);
  return 0;
}

// The limit under Wine: each entry's bytes copied from the archive, opened
// once, into a new file made without the truncation that CREATE_ALWAYS
// costs, through one 64 KiB buffer.
int Spans(const std::string& archive, const std::string& dest) {
  double start = Now();
  ::CreateDirectoryA(dest.c_str(), nullptr);
  ScopedFileHandle in(::CreateFileA(archive.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return Fail("cannot open", archive);
  std::vector<char> tables(static_cast<std::size_t>(ads::DataStart(ads::kMaxEntries))), buffer(1 << 16);
  DWORD got = 0;
  if (!::ReadFile(in.get(), tables.data(), static_cast<DWORD>(tables.size()), &got, nullptr))
    return Fail("cannot read", archive);
  const auto* bytes = reinterpret_cast<const unsigned char*>(tables.data());
  const std::int32_t count = ads::DecodeInt(bytes + ads::kCountPos);
  for (std::int32_t i = 0; i < count; ++i) {
    const char* name = tables.data() + ads::kNameTablePos + ads::kStringFieldSize * i;
    std::int32_t pos = ads::DecodeInt(bytes + ads::kOffsetTablePos + 4 * i);
    const std::int32_t end = ads::DecodeInt(bytes + ads::kOffsetTablePos + 4 * i + 4);
    const std::string to = dest + "\\" + std::string(name, strnlen(name, ads::kStringFieldSize));
    ScopedFileHandle out(::CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
    if (!out.valid()) return Fail("cannot create", to);
    if (::SetFilePointer(in.get(), pos, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
      return Fail("cannot seek", archive);
    while (pos < end) {
      DWORD want = static_cast<DWORD>(std::min<std::int32_t>(end - pos, 1 << 16)), put = 0;
      if (!::ReadFile(in.get(), buffer.data(), want, &got, nullptr) || got == 0) return Fail("cannot read", archive);
      if (!::WriteFile(out.get(), buffer.data(), got, &put, nullptr) || put != got) return Fail("cannot write", to);
      pos += static_cast<std::int32_t>(got);
    }
  }
  std::printf("%.3f\n", Now() - start);
  return 0;
}

// The wide command line after the first `skip` arguments, as given.
std::wstring CommandLineAfter(int skip) {
  const wchar_t* p = ::GetCommandLineW();
  for (int k = 0; k < skip; ++k) {
    while (*p == L' ' || *p == L'\t') ++p;
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
      if (*p == L'"') quoted = !quoted;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

bool Start(std::wstring commandLine, PROCESS_INFORMATION* pi) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  return ::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != 0;
}

int RunWhole(const std::wstring& commandLine) {
  PROCESS_INFORMATION pi;
  double start = Now();
  if (!Start(commandLine, &pi)) return Fail("cannot start", "the command");
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  double end = Now();
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  if (code != 0) {
    std::fprintf(stderr, "orv_winbench: the command ended with %lu\n", code);
    return 1;
  }
  std::printf("%.3f\n", end - start);
  return 0;
}

struct BoxQuery {
  HWND dialog;
  HWND box;
};

BOOL CALLBACK FindBox(HWND h, LPARAM p) {
  BoxQuery* q = reinterpret_cast<BoxQuery*>(p);
  char cls[16] = {};
  if (h == q->dialog || !::IsWindowVisible(h) || !::GetClassNameA(h, cls, sizeof cls) ||
      std::strcmp(cls, "#32770") != 0)
    return TRUE;
  q->box = h;
  return FALSE;
}

// Polls every millisecond with one request to Wine's server (whether the
// dialog is enabled: a modal box disables its owner), so that the polling
// does not slow the program that it times.
int RunInstaller(const std::wstring& exe) {
  const double limitMs = 600000;
  PROCESS_INFORMATION pi;
  double start = Now();
  if (!Start(L"\"" + exe + L"\"", &pi)) return Fail("cannot start", "the installer");
  ::WaitForInputIdle(pi.hProcess, 60000);
  HWND dialog = nullptr;
  while (!(dialog = ::FindWindowW(L"#32770", L"インストーラ")) || !::IsWindowVisible(dialog)) {
    if (Now() - start > limitMs) return Fail("no dialog from", "the installer");
    ::Sleep(1);
  }
  double shown = Now();
  ::PostMessageW(::GetDlgItem(dialog, 1000), BM_CLICK, 0, 0);
  BoxQuery q = {dialog, nullptr};
  for (;;) {
    if (!::IsWindowEnabled(dialog)) {
      ::EnumThreadWindows(::GetWindowThreadProcessId(dialog, nullptr), FindBox, reinterpret_cast<LPARAM>(&q));
      if (q.box) break;
    }
    if (Now() - shown > limitMs) return Fail("no finishing box from", "the installer");
    ::Sleep(1);
  }
  double boxed = Now();
  // The box's one button: OK, which is also what Escape and Enter give.
  ::PostMessageW(q.box, WM_COMMAND, IDOK, 0);
  while (::IsWindow(q.box) || !::IsWindowEnabled(dialog)) ::Sleep(1);
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  double end = Now();
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  std::printf("%.3f %.3f %.3f %.3f\n", end - start, shown - start, boxed - shown, end - boxed);
  return 0;
}

int HoldDesktop() {
  HWND h = ::CreateWindowW(L"STATIC", L"orv_winbench desktop", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!h) return Fail("cannot create", "a window");
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "install" && argc == 4) return Install(argv[2], argv[3]);
  if (cmd == "spans" && argc == 4) return Spans(argv[2], argv[3]);
  if (cmd == "desktop" && argc == 2) return HoldDesktop();
  if (cmd == "run" && argc >= 3) return RunWhole(CommandLineAfter(2));
  if (cmd == "gui" && argc == 3) {
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    const std::wstring exe = n == 3 ? wide[2] : L"";
    ::LocalFree(wide);
    return RunInstaller(exe);
  }
  std::fprintf(stderr,
               "usage: orv_winbench install KIT DRIVE | spans ARCHIVE DEST | run COMMAND..."
               " | gui PELLISOR | desktop\n");
  return 2;
}
