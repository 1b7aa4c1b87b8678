// The install command's platform as the command line shapes it: each step
// that goes through the platform noted in the log (when there is one),
// and, with /NOSHORTCUT, no desktop for the shortcut, which the command
// takes as it takes a desktop that cannot be found (no shortcut, the data
// step runs).
#pragma once

#include "framework/log.h"
#include "installer/install_command.h"

class LoggedPlatform : public InstallPlatform {
 public:
  // `log` null: nothing is noted. The log's write errors leave as the
  // failing output's error would.
  LoggedPlatform(InstallPlatform& inner, CLogFile* log, bool noShortcut)
      : inner_(inner), log_(log), noShortcut_(noShortcut) {}

  void CreateFolder(const char* path) override;
  std::unique_ptr<FolderHold> HoldFolder(const char* path, const char* longName, bool secure, bool* absent) override;
  bool GetDesktopFolder(char (&path)[kMaxPath]) override;
  bool CreateShellLink(const char* linkPath, const char* targetPath) override;
  void DoWaitCursor(int nCode) override;
  void MessageBox(const char* text, const char* caption, unsigned type) override;
  long WriteRegistryKey(const char* subkey, const std::vector<registry::Value>& values) override;

 private:
  void Note(const char* tag, const CString& text);

  InstallPlatform& inner_;
  CLogFile* log_;
  bool noShortcut_;
};

// One run of the install command (the button, or a silent run) with its
// log: the root it installs under, then each step. Errors leave as they do
// from the command.
void RunLoggedInstall(InstallCommand& command, InstallPlatform& platform, bool noShortcut);

// The log's line for the header names read at the start.
void LogStart(const InstallState& state);
