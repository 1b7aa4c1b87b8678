// uninstall.exe: without arguments shows Form1 and runs its messages until
// it is closed; started through the product's entry (/ENTRY="name" [/S])
// runs the registered uninstall from a copy of itself, with message boxes
// and no window. A build without registration reads no command line.
#include <string>
#include <vector>

#include "framework/kit.h"
#include "framework/uninstall_entry.h"
#include "framework/win32/dll_search.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"
#include "runtime/system.h"
#include "uninstaller/command_line.h"
#include "uninstaller/install_location.h"
#include "uninstaller/registered_uninstall.h"
#include "uninstaller/win32/form1.h"
#include "uninstaller/win32/own_copy.h"

#include <shellapi.h>
#include <shlobj.h>

namespace {

const char kCaption[] = "アンインストール";

// Exit codes until the programs share a table of them.
enum : int { kExitDone = 0, kExitUsage = 1, kExitRefused = 2, kExitFailed = 3, kExitDeclined = 4 };

// The arguments behind the program's name, each in code page 932 exactly: a
// character without a form of its own there is an error, never a look-alike.
bool Arguments(std::vector<CString>* args, CString* bad) {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return false;
  bool ok = true;
  for (int i = 1; i < count; ++i) {
    std::string text;
    BOOL usedDefault = FALSE;
    const int length = ::lstrlenW(argv[i]);
    int n = length ? ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, argv[i], length, nullptr, 0, nullptr,
                                           &usedDefault)
                   : 0;
    text.assign(static_cast<std::size_t>(n), '\0');
    if (n > 0) ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, argv[i], length, &text[0], n, nullptr, &usedDefault);
    if ((length && n <= 0) || usedDefault) {
      *bad = text;
      ok = false;
      break;
    }
    args->push_back(CString(text));
  }
  ::LocalFree(argv);
  return ok;
}

int Box(const char* text, UINT type) {
  std::wstring wideText, wideCaption;
  if (!ToWide(text, &wideText) || !ToWide(kCaption, &wideCaption)) return 0;
  return ::MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), type | MB_SETFOREGROUND);
}

void UsageMessage(const CString& bad) {
  Box(CString("「") + bad + "」は使えない引数です。何も削除していません。\n\n使い方: uninstall.exe [/ENTRY=\"登録の名前\" [/S]]",
      MB_OK | MB_ICONSTOP);
}

class Win32Host : public registered::Host {
 public:
  bool Ask(const CString& question) override { return Box(question, MB_YESNO | MB_ICONQUESTION) == IDYES; }
  void Tell(const CString& message, registered::Icon icon) override {
    Box(message, MB_OK | (icon == registered::Icon::Stop ? MB_ICONSTOP : MB_ICONINFORMATION));
  }
  std::vector<CString> SystemFolders() override {
    std::vector<CString> folders;
    auto add = [&folders](const wchar_t* wide) {
      std::string text;
      if (wide && *wide && FromWide(wide, ::lstrlenW(wide), &text)) folders.push_back(CString(text));
    };
    wchar_t buffer[MAX_PATH + 1];
    if (::GetWindowsDirectoryW(buffer, MAX_PATH + 1) - 1 < MAX_PATH) add(buffer);
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    if (auto getFolderPath = Lookup<GetFolderPathFn>(::GetModuleHandleA("shell32.dll"), "SHGetFolderPathW")) {
      for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROFILE, CSIDL_COMMON_APPDATA})
        if (getFolderPath(nullptr, csidl, nullptr, 0, buffer) == S_OK) add(buffer);
    }
    // A 32-bit program on 64-bit Windows is told the 32-bit folders; the
    // others are only in the environment.
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramW6432", L"ProgramFiles(x86)", L"ALLUSERSPROFILE",
                                L"USERPROFILE", L"SystemRoot", L"windir"}) {
      const DWORD n = ::GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
      if (n > 0 && n <= MAX_PATH) add(buffer);
    }
    return folders;
  }
};

// The copy's arguments, made from what was understood, never passed on as
// given: the product's own key, which is a plain name, and the quiet switch.
std::wstring CopyArguments(bool quiet) {
  std::wstring args, key;
  ToWide(entry::kKeyName, &key);
  for (const char* p = entry::kEntrySwitch; *p; ++p) args += static_cast<wchar_t>(*p);
  args = L"/" + args + L"=\"" + key + L"\"";
  if (quiet) {
    args += L" /";
    for (const char* p = entry::kQuietSwitch; *p; ++p) args += static_cast<wchar_t>(*p);
  }
  return args;
}

int RegisteredRun(const cmdline::Options& options) {
  // Another product's entry is refused where it was asked for: no copy.
  if (!options.waitFor && location::SameName(options.entry, entry::kKeyName)) {
    if (owncopy::StartCopy(CopyArguments(options.quiet))) return kExitDone;
    // No copy: the run goes on from here, and the program's own file in
    // the install folder is what stops the removal, with its message.
  } else if (options.waitFor) {
    owncopy::WaitForStarter(options.waitFor);
  }
  Win32Host host;
  const registered::Outcome outcome = registered::Uninstall(options, host);
  if (options.waitFor) owncopy::RemoveAtRestart();
  switch (outcome) {
    case registered::Outcome::Done: return kExitDone;
    case registered::Outcome::Declined: return kExitDeclined;
    case registered::Outcome::Refused: return kExitRefused;
    case registered::Outcome::Failed: return kExitFailed;
  }
  return kExitFailed;
}

// The run the command line asks for: an exit code, or -1 for the window.
int CommandLineRun() {
  std::vector<CString> args;
  CString bad;
  if (!Arguments(&args, &bad)) {
    UsageMessage(bad);
    return kExitUsage;
  }
  const cmdline::Result parsed = cmdline::Parse(args);
  if (!parsed.ok) {
    UsageMessage(parsed.bad);
    return kExitUsage;
  }
  if (!parsed.options.registered) return -1;
  return RegisteredRun(parsed.options);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  HardenDllSearch();  // before anything can load a library from beside the exe
  // Without registration there is no entry to start from: the command line
  // is not read, as the program never read one.
  if (kit::kRegisters) {
    const int code = CommandLineRun();
    if (code >= 0) return code;
  }
  Form1 form;
  if (!form.Create(instance, showCommand)) return 1;
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
