// Code page text and the wide-character form that the W functions take.
// What lists, opens or removes what others may have named works on wide
// paths; the rest of the kit keeps code page text, converted here, once.
#pragma once

#include <string>

#include "framework/win32/win32.h"

// The code page the file functions (the A ones) read and write names in.
UINT FileCodePage();

// `text` in UTF-16, converted from the file functions' code page exactly;
// false, `out` unchanged, when the text has no such form (a broken
// double-byte character).
bool ToWide(const char* text, std::wstring* out);

// `wide` (`length` characters) in the file functions' code page; false
// when a character has no form of its own there (it would become a
// look-alike or "?"): `out` then holds that look-alike text.
bool FromWide(const wchar_t* wide, int length, std::string* out);

// Whether two names are one to the file system: each character upper-cased
// on its own, without the rules of any language.
bool SameFileName(const std::wstring& a, const std::wstring& b);
