// uninstall.exe: without arguments shows Form1 and runs its messages until
// it is closed; started through the product's entry (/ENTRY="name" [/S]
// [/LOG=file]) runs the registered uninstall from a copy of itself, with
// message boxes (quiet: none) and no window, and ends with the copy's exit
// code. A build without registration reads no command line.
#include <memory>
#include <string>
#include <vector>

#include "framework/error_report.h"
#include "framework/exit_code.h"
#include "framework/kit.h"
#include "framework/log.h"
#include "framework/uninstall_entry.h"
#include "framework/win32/command_line.h"
#include "framework/win32/dll_search.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32.h"
#include "runtime/system.h"
#include "uninstaller/command_line.h"
#include "uninstaller/install_location.h"
#include "uninstaller/exit_status.h"
#include "uninstaller/registered_uninstall.h"
#include "uninstaller/win32/form1.h"
#include "uninstaller/win32/own_copy.h"
#include "framework/win32/rights.h"

#include <shellapi.h>
#include <shlobj.h>

namespace {

const char kCaption[] = "アンインストール";

// What the run logs, when /LOG= was given and could be opened; a line
// that cannot be written makes no success of the run.
std::unique_ptr<CLogFile> g_log;
bool g_logFailed = false;

void Note(const char* tag, const CString& text) {
  if (!g_log) return;
  try {
    g_log->Write(tag, text);
  } catch (...) {
    g_logFailed = true;
  }
}

int Finish(int code) {
  if (g_logFailed && code == exitcode::kDone) code = exitcode::kFileError;
  const char* meaning = exitcode::Meaning(code);
  Note("exit", CString("exit code ") + std::to_string(code) + ": " + (meaning ? meaning : ""));
  if (g_logFailed && code == exitcode::kDone) code = exitcode::kFileError;
  g_log.reset();
  return code;
}

int Box(const char* text, UINT type) {
  std::wstring wideText, wideCaption;
  if (!ToWide(text, &wideText) || !ToWide(kCaption, &wideCaption)) return 0;
  return ::MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), type | MB_SETFOREGROUND);
}

// Told as the mode allows: in a box, and in the log; quiet, in the log only.
void Message(const CString& text, UINT type, bool quiet) {
  Note(MessageTag(type), text);
  if (!quiet) Box(text, MB_OK | type);
}

class Win32Host : public registered::Host {
 public:
  explicit Win32Host(const cmdline::Options& options) : m_options(options) {}
  void Note(const char* tag, const CString& text) override { ::Note(tag, text); }
  void BeforeRemoval(const CString& folder) override {
    std::wstring wide;
    if (m_options.waitFor && ToWide(folder, &wide)) owncopy::MoveStarterAside(wide, m_options.waitFor, m_options.release);
  }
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

 private:
  const cmdline::Options& m_options;
};

std::wstring Ascii(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The copy's arguments, made from what was understood, never passed on as
// given: the product's own key, which is a plain name, the quiet switch
// and the log's full path (the copy runs in a folder of its own).
bool CopyArguments(const cmdline::Options& options, std::wstring* args) {
  std::wstring key;
  ToWide(entry::kKeyName, &key);
  *args = L"/" + Ascii(entry::kEntrySwitch) + L"=\"" + key + L"\"";
  if (options.quiet) *args += L" /" + Ascii(entry::kQuietSwitch);
  if (options.hasLog) {
    std::wstring log;
    wchar_t full[MAX_PATH + 1];
    if (!ToWide(options.log, &log)) return false;
    const DWORD n = ::GetFullPathNameW(log.c_str(), MAX_PATH + 1, full, nullptr);
    if (n == 0 || n > MAX_PATH) return false;
    *args += L" \"/LOG=" + std::wstring(full, n) + L"\"";
  }
  return true;
}

int RegisteredRun(const cmdline::Options& options) {
  // Another product's entry is refused where it was asked for: no copy.
  if (!options.waitFor && location::SameName(options.entry, entry::kKeyName)) {
    std::wstring args;
    int code = 0;
    if (CopyArguments(options, &args)) {
      Note("copy", "the uninstall runs from a copy of the program in the temp folder");
      // The copy appends to the log itself.
      g_log.reset();
      if (owncopy::RunCopy(args, &code)) return code < 0 ? exitcode::kDone : code;
      if (options.hasLog) {
        try {
          g_log = std::make_unique<CLogFile>(options.log);
        } catch (const CException&) {
          return exitcode::kFileError;
        }
      }
    }
    // No copy: the run goes on from here, and the program's own file in
    // the install folder is what stops the removal, with its message.
    Note("copy", "no copy could be started: the uninstall runs here");
  }
  Win32Host host(options);
  bool denied = false;
  const registered::Outcome outcome = registered::Uninstall(options, host, &denied);
  if (options.waitFor) {
    owncopy::SettleStarter(outcome == registered::Outcome::Done);
    owncopy::RemoveAtRestart();
  }
  return registered::ExitCode(outcome, denied, IsAdministrator());
}

// The run the command line asks for: an exit code, or -1 for the window.
int CommandLineRun() {
  const Arguments args = CommandLineArguments();
  if (args.empty()) return -1;
  const cmdline::Result parsed = cmdline::Parse(args);
  const bool quiet = parsed.ok ? parsed.options.quiet : parsed.quiet;
  const CString log = parsed.ok ? parsed.options.log : parsed.log;
  if (!log.IsEmpty()) {
    // The log is an output like any other; one that cannot be opened stops
    // the run before anything is done.
    try {
      g_log = std::make_unique<CLogFile>(log);
    } catch (const CException& e) {
      if (!quiet) Box(report::ReportText(e, report::kInternalFailure), MB_OK | MB_ICONSTOP);
      return exitcode::kFileError;
    }
  }
  Note("start", CommandLineForDisplay().c_str());
  if (!parsed.ok) {
    Note("command line", parsed.problem);
    Message("「" + parsed.bad + "」は使えない引数です。何も削除していません。\n\n" + cmdline::Synopsis(), MB_ICONSTOP,
            quiet);
    return Finish(exitcode::kBadCommandLine);
  }
  if (parsed.options.usage) {
    Message(cmdline::Usage(), MB_ICONINFORMATION, quiet);
    return Finish(exitcode::kDone);
  }
  return Finish(RegisteredRun(parsed.options));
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
  if (!form.Create(instance, showCommand)) return exitcode::kFailed;
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // The button's run ends the program itself when it fails.
  return form.Ran() ? exitcode::kDone : exitcode::kClosedByUser;
}
