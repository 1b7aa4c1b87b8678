// Command-line switches as both programs take them: "/" or "-", a name in
// any case, then "=value" or nothing ("/S", "-dir=D:\Apps", "/?"). Pure, so
// that the programs' option tables run in host tests; the Win32 side gives
// the arguments (framework/win32/command_line.h).
#pragma once

#include <vector>

#include "framework/cstring.h"

// One argument in code page 932. `exact` false: it held a character that
// has no code page 932 form (what stands in its place is no such name).
struct Argument {
  CString text;
  bool exact = true;
};
using Arguments = std::vector<Argument>;

struct Switch {
  bool isSwitch = false;  // begins with "/" or "-"
  CString name;           // up to the first "=", ASCII letters in capitals
  bool hasValue = false;  // an "=" follows the name
  CString value;          // everything after that "=", as given
};

Switch SplitSwitch(const char* argument);
