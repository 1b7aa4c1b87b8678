/*
 * Wraps another InstallPlatform and passes the install's steps through to it, writing log lines on
 * the way. Results come back unchanged, so the command runs the same with or without a log; only
 * the shortcut switch changes an answer. RunLoggedInstall builds the wrapper around a single
 * OnInstall call.
 */
#include "installer/logged_platform.h"

#include "framework/uninstall_entry.h"

void LoggedPlatform::Note(const char* tag, const CString& text) {
  if (log_) log_->Write(tag, text);
}

void LoggedPlatform::CreateFolder(const char* path) {
  // Noted before the call, and so an attempt: CreateFolder gives no result to tell.
  Note("folder", path);
  inner_.CreateFolder(path);
}

std::unique_ptr<FolderHold> LoggedPlatform::HoldFolder(const char* path, const char* longName, bool secure,
                                                       bool* absent) {
  return inner_.HoldFolder(path, longName, secure, absent);
}

bool LoggedPlatform::GetDesktopFolder(char (&path)[kMaxPath]) {
  if (noShortcut_) {
    Note("shortcut", "left out (/NOSHORTCUT)");
    return false;
  }
  if (inner_.GetDesktopFolder(path)) return true;
  Note("shortcut", "left out (no desktop folder)");
  return false;
}

bool LoggedPlatform::CreateShellLink(const char* linkPath, const char* targetPath) {
  // Saved first, because the note's wording depends on the result: "a.lnk -> b.exe" or "a.lnk not
  // written -> b.exe".
  const bool saved = inner_.CreateShellLink(linkPath, targetPath);
  Note("shortcut", CString(linkPath) + (saved ? " -> " : " not written -> ") + targetPath);
  return saved;
}

void LoggedPlatform::DoWaitCursor(int nCode) { inner_.DoWaitCursor(nCode); }

void LoggedPlatform::MessageBox(const char* text, const char* caption, unsigned type) {
  // Noted first, since a modal box returns only once it is closed.
  Note(MessageTag(type), text);
  inner_.MessageBox(text, caption, type);
}

long LoggedPlatform::WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) {
  // The key is written before its note, so an error from the log leaves the key in place.
  const long rc = inner_.WriteRegistryKey(subkey, values);
  // A failure is told by the report that follows; the entry's key either way.
  Note("register", CString(entry::kRootKeyName) + "\\" + subkey + (rc == 0 ? "" : " not written"));
  return rc;
}

void RunLoggedInstall(InstallCommand& command, InstallPlatform& platform, bool noShortcut) {
  if (command.m_pLog) command.m_pLog->Write("install", CString("root ") + command.m_szInstallRoot);
  LoggedPlatform logged(platform, command.m_pLog, noShortcut);
  command.OnInstall(logged);
}

// Call it after InstallState::Start has read the header names; before that they are empty.
void LogStart(const InstallState& state) {
  if (!state.m_pLog) return;
  state.m_pLog->Write("kit", CString(state.m_szProgramArchivePath) + ": display name \"" + state.m_strDisplayName +
                                 "\", folder \"" + state.m_strFolderName + "\", launch file \"" +
                                 state.m_strLaunchFile + "\"");
}
