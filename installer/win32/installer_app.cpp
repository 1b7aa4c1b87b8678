/*
 * Takes one installer run from the command line to its exit code. InitInstance opens the log
 * first, then stops on a bad command line or a usage request, and otherwise goes through RunSilent
 * or the modal dialog. Each way out passes through Finish, which settles the code that
 * ExitInstance returns. Note swallows a failed log write and sets m_bLogFailed, which Finish turns
 * into a file error if the run would otherwise count as done.
 */
#include "installer/win32/installer_app.h"

#include <new>
#include <string>

#include "framework/exit_code.h"
#include "framework/win32/command_line.h"
#include "installer/exit_status.h"
#include "installer/install_command.h"
#include "installer/logged_platform.h"
#include "installer/res/resource.h"
#include "installer/win32/install_platform.h"
#include "installer/win32/installer_dlg.h"

namespace {
const MessageMapEntry kAppEntries[] = {
    OnCommand<&CWinApp::OnHelp>(ID_HELP, 0),
};
}  // namespace
const MessageMap CInstallerApp::messageMap = {&CWinApp::messageMap, kAppEntries, std::size(kAppEntries)};

CInstallerApp theApp;

void CInstallerApp::Note(const char* tag, const char* text) {
  if (!m_log) return;
  try {
    m_log->Write(tag, text);
  } catch (...) {
    m_bLogFailed = true;
  }
}

int CInstallerApp::DoMessageBox(const char* prompt, UINT type, UINT helpId) {
  Note(MessageTag(type), prompt);
  // IDOK stands in for the user's answer, so callers go on as if the box had been closed with OK.
  if (m_options.silent) return IDOK;
  return CWinApp::DoMessageBox(prompt, type, helpId);
}

BOOL CInstallerApp::Finish(int exitCode) {
  // A log that could not be written all through makes no success.
  if (m_bLogFailed && exitCode == exitcode::kDone) exitCode = exitcode::kFileError;
  const char* meaning = exitcode::Meaning(exitCode);
  Note("exit", ("exit code " + std::to_string(exitCode) + ": " + (meaning ? meaning : "")).c_str());
  // The last line too.
  m_nExitCode = m_bLogFailed && exitCode == exitcode::kDone ? exitcode::kFileError : exitCode;
  return FALSE;
}

BOOL CInstallerApp::InitInstance() {
  m_options = ParseInstallerCommandLine(CommandLineArguments(), ::GetLogicalDrives());
  if (m_options.hasLog) {
    // The log is an output like any other; one that cannot be opened stops
    // the run before anything is done.
    try {
      m_log = std::make_unique<CLogFile>(m_options.log);
    } catch (const CException& e) {
      // m_log is still null here, so Finish's note writes nothing and a silent run leaves only its
      // exit code.
      if (!m_options.silent) AfxMessageBox(report::ReportText(e, report::kInternalFailure), MB_ICONSTOP);
      return Finish(exitcode::kFileError);
    }
  }
  Note("start", CommandLineForDisplay().c_str());
  if (!m_options.error.IsEmpty()) {
    AfxMessageBox(m_options.error + "\n" + InstallerSynopsis(m_strAppName), MB_ICONSTOP);
    return Finish(exitcode::kBadCommandLine);
  }
  if (m_options.usage) {
    AfxMessageBox(InstallerUsage(m_strAppName), MB_ICONINFORMATION);
    return Finish(exitcode::kDone);
  }
  if (m_options.silent) return Finish(RunSilent());

  CInstallerDlg dlg;
  // These must be set before DoModal, during which OnInitDialog applies the root. m_log keeps
  // ownership; the dialog only borrows the pointer.
  dlg.m_pLog = m_log.get();
  dlg.m_strGivenRoot = m_options.root;
  dlg.m_bNoShortcut = m_options.noShortcut;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  // Nothing outlives the dialog; no message loop follows.
  m_pMainWnd = nullptr;
  return Finish(dlg.ExitCode());
}

int CInstallerApp::RunSilent() {
  // Declared outside the try so that the handler can still pass its state to ExitCodeForFailure.
  InstallCommand command;
  command.m_pLog = m_log.get();
  // As the install button's dispatch reports an error.
  const MSG button = {nullptr, WM_COMMAND, MAKEWPARAM(IDC_INSTALL, BN_CLICKED), 1, 0, {0, 0}};
  try {
    StartOnThisMachine(command);
    // Follows the start, which sets the layout, and precedes LogStart, which so sees the root the
    // install will use.
    if (m_options.hasRoot) command.UseRoot(m_options.root);
    LogStart(command);
    Win32InstallPlatform platform;
    RunLoggedInstall(command, platform, m_options.noShortcut);
    return exitcode::kDone;
  } catch (CException& e) {
    ProcessWndProcException(&e, &button);
    return ExitCodeForFailure(e, command, IsAdministrator());
  } catch (const std::bad_alloc&) {
    // The report takes a CException, so the allocation failure is turned into one.
    CMemoryException e;
    ProcessWndProcException(&e, &button);
    return exitcode::kFailed;
  } catch (...) {
    CException e;  // no message of its own: the internal-error text
    ProcessWndProcException(&e, &button);
    return exitcode::kFailed;
  }
}
