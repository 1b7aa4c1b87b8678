// The uninstaller's command line: the arguments behind the program's own
// name, code page 932, in, what to do or why not out. Pure, so that the
// table of cases runs on the host. Each switch is one row of a table: a new
// one is a row and a field.
#pragma once

#include <vector>

#include "framework/cstring.h"
#include "framework/switches.h"

namespace cmdline {

struct Options {
  // No argument: the window and its button, as a user started from the
  // medium expects.
  bool registered = false;
  // /ENTRY="name": the entry the system's list of programs started us from.
  CString entry;
  // /S: no question and no message.
  bool quiet = false;
  // /LOG=file: the steps and the messages appended there.
  bool hasLog = false;
  CString log;
  // /?: the usage, and nothing else.
  bool usage = false;
  // Internal: the process that started this copy (a handle value it
  // inherited), which it waits for before it removes that one's file when
  // that file cannot be moved out of the way.
  unsigned long waitFor = 0;
  // Internal: an event the copy sets to let the first process end early
  // (it then has no outcome to give).
  unsigned long release = 0;
};

struct Result {
  bool ok = false;
  Options options;
  // When !ok: the argument that is not understood, as given, and what is
  // wrong with it (code page 932, for the message and the log).
  CString bad;
  CString problem;
  // /S and /LOG= are read even when something else is wrong: they decide
  // where the error goes.
  bool quiet = false;
  CString log;
};

// Switches begin with "/" or "-" and are matched without regard to case;
// a value follows "=" (the system has already taken the quotes off).
Result Parse(const Arguments& args);
Result Parse(const std::vector<CString>& args);

// The synopsis under an error message, and the whole usage (/?): every
// switch and every exit code.
CString Synopsis();
CString Usage();

// The internal switches that hand a copy its handles.
inline constexpr char kWaitSwitch[] = "WAITFOR";
inline constexpr char kReleaseSwitch[] = "RELEASE";

}  // namespace cmdline
