// The running program's own full path as the code page (A) functions give
// it. They cut a path off at the buffer and write a character that has no
// form in the code page as a look-alike ("é" as "e", "¥" as "\", Korean as
// "?"): either text names another file, in a folder somebody else may have
// made, so a caller must know before it reads anything beside the program.
#pragma once

#include <string>

// True when `ansi` is exactly the code page form of `wide`: every character
// has its own form (no best-fit look-alike, no default character) and the
// bytes are the same. The code page is the one the file functions use.
bool IsExactAnsiForm(const wchar_t* wide, const char* ansi);

// The program's full path as GetModuleFileNameA gives it, into path[size]
// (always terminated). True only when that text names the program's own
// file: not cut off, and the exact form of the wide path.
bool GetOwnModulePath(char* path, unsigned size);

// The program's full path from the wide call in the code page, look-alikes
// and all, never cut off: for text that only names the program to the user.
std::string OwnModulePathForDisplay();
