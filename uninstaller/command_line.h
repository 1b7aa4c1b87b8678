// The uninstaller's command line: the arguments behind the program's own
// name, code page 932, in, what to do or why not out. Pure, so that the
// table of cases runs on the host. Each switch is one row of a table: a new
// one is a row and a field.
#pragma once

#include <vector>

#include "framework/cstring.h"

namespace cmdline {

struct Options {
  // No argument: the window and its button, as a user started from the
  // medium expects.
  bool registered = false;
  // /ENTRY="name": the entry the system's list of programs started us from.
  CString entry;
  // /S: no question and no message.
  bool quiet = false;
  // Internal: the process that started this copy (a handle value it
  // inherited), which it waits for before it removes that one's folder.
  unsigned long waitFor = 0;
};

struct Result {
  bool ok = false;
  Options options;
  // When !ok: the argument that is not understood, as given.
  CString bad;
};

// Switches begin with "/" or "-" and are matched without regard to case;
// a value follows "=" (the system has already taken the quotes off).
Result Parse(const std::vector<CString>& args);

// The internal switch that hands a copy the handle to wait for.
inline constexpr char kWaitSwitch[] = "WAITFOR";

}  // namespace cmdline
