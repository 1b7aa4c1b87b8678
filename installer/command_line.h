// The installer's command line: /S, /DIR=root, /LOG=file, /NOSHORTCUT, /?
// (any case, "/" or "-"). Pure: the present drives come in as a mask, so
// that every case runs in host tests.
#pragma once

#include "framework/cstring.h"
#include "framework/switches.h"

struct InstallerOptions {
  bool silent = false;      // /S: no window and no message box; messages go to the log
  bool usage = false;       // /?: the usage, and nothing else
  bool noShortcut = false;  // /NOSHORTCUT
  bool hasRoot = false;     // /DIR= given and valid: the install root
  CString root;
  bool hasLog = false;      // /LOG= given and valid: the log file
  CString log;
  // Empty when the command line is good; else what is wrong, for the user.
  // /S and a valid /LOG= are taken also then, so that the error is told
  // where the mode wants it.
  CString error;
};

// The longest install root or log path: what a MAX_PATH buffer holds.
constexpr int kMaxCommandLinePath = 259;

// `drives`: bit n set for each drive 'A' + n that is present.
InstallerOptions ParseInstallerCommandLine(const Arguments& args, unsigned long drives);

// The usage for `appName` (the program's name): the switches and the exit
// codes, several lines, the first of them the synopsis.
CString InstallerUsage(const char* appName);
// The synopsis alone, one line: what follows an error.
CString InstallerSynopsis(const char* appName);
