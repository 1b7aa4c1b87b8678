// Windows path rules over code page 932 text: where a path's drive, folder,
// file name and extension lie. Pure functions, so that they run in host
// tests; every scan goes by characters (framework/cp932.h), so the trail
// byte 0x5C of "ソ" or "表" is never taken for a separator.
#pragma once

#include <string>

#include "framework/cstring.h"

namespace winpath {

// The run time's multibyte path split: the drive is the first two bytes when
// the second is ":", else empty; the directory runs from behind the drive up
// to and including the last "\" or "/", and is empty without one. File name
// and extension are dropped.
void SplitPath(const char* path, std::string* drive, std::string* directory);

// The program's names as the framework derives them from its own full path:
// the file name without its extension (behind the last "\", "/" or ":"), and
// the path with ".HLP" for the extension. Null gives empty texts.
CString AppNameFromModulePath(const char* path);
CString HelpPathFromModulePath(const char* path);

// Whether `path` holds a character that no Windows path holds: a control
// character, one of < > " | ? *, a ":" anywhere but after the drive letter
// (it would name a stream), or a double-byte character cut short.
bool HasForbiddenCharacter(const char* path);

// `folder` without one final "\" that is a character of its own, never the
// trail byte of one; null gives an empty text.
CString WithoutTrailingSeparator(const char* folder);

}  // namespace winpath
