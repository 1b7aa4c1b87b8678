// The program's arguments from its wide command line, split as the shell
// splits them, each in code page 932.
#pragma once

#include <string>

#include "framework/switches.h"

// The arguments after the program's own path. A character with no code page
// 932 form (no best-fit look-alike is taken) leaves its argument not exact.
Arguments CommandLineArguments();

// The whole command line in code page 932 for the log, a character without
// a form of its own there as the default character ("?"), never a look-alike.
std::string CommandLineForDisplay();
