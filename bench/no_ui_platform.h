// The install command over no user interface, for both halves of the
// benchmark: no desktop (so no shortcut), no cursor, no message box; each
// half makes folders its own way.
#pragma once

#include "installer/install_command.h"

class NoUiPlatform : public InstallPlatform {
 public:
  bool GetDesktopFolder(char (&)[kMaxPath]) override { return false; }
  bool CreateShellLink(const char*, const char*) override { return false; }
  void DoWaitCursor(int) override {}
  void MessageBox(const char*, const char*, unsigned) override { finished = true; }
  long WriteRegistryKey(const char*, const std::vector<registry::Value>&) override { return 0; }
  bool finished = false;
};
